#!/usr/bin/env python3
# Builds small shaders at and one past each limit of the shader check and runs the check on each:
# those at the limit pass, those past it fail naming the count, and one that does not compile fails.
# Usage: shader_check_holds_every_stage_to_the_smallest_limits.py CHECK_SHADERS
import os
import subprocess
import sys
import tempfile

CHECK = sys.argv[1]


def vertex(declarations, version=""):
    return f"{version}{declarations}\nvoid main() {{ gl_Position = vec4(0.0); }}\n"


def fragment(declarations):
    return f"precision mediump float;\n{declarations}\nvoid main() {{ gl_FragColor = vec4(0.0); }}\n"


def names(kind, type_name, count, prefix):
    return "\n".join(f"{kind} {type_name} {prefix}{i};" for i in range(count))


ES3 = "#version 300 es\n"

# (name, file extension, source, the fault line the check must print, or None when it must pass)
CASES = [
    ("vertex uniforms at the limit", "vert", vertex("uniform mat4 u_m[63];\nuniform vec4 u_v[4];"), None),
    ("vertex uniforms one over", "vert", vertex("uniform mat4 u_m[64];\nuniform float u_f;"),
     "vertex uniform vectors: 257 of at most 256"),
    # A matrix takes one vector per column: mat3x4 three, mat4x3 four.
    ("three-column matrices fit", "vert", vertex("uniform mat3x4 u_m[85];", ES3), None),
    ("four-column matrices do not", "vert", vertex("uniform mat4x3 u_m[65];", ES3),
     "vertex uniform vectors: 260 of at most 256"),
    ("fragment uniforms at the limit", "frag", fragment("uniform vec3 u_v[224];"), None),
    ("fragment structures one over", "frag",
     fragment("struct Light { vec3 dir; float k[2]; mat3 m; };\nuniform Light u_l[37];\nuniform vec2 u_x[3];"),
     "fragment uniform vectors: 225 of at most 224"),
    ("attributes at the limit", "vert", vertex(names("attribute", "vec4", 16, "a_")), None),
    ("attributes one over", "vert", vertex(names("attribute", "vec4", 15, "a_") + "\nattribute mat2 a_m;"),
     "vertex attributes: 17 of at most 16"),
    ("varyings at the limit", "vert", vertex("varying mat3 v_m[5];"), None),
    ("vertex varyings one over", "vert", vertex("varying mat4 v_m[4];"), "varying vectors: 16 of at most 15"),
    ("fragment varyings one over", "frag", fragment("varying vec2 v_t[16];"), "varying vectors: 16 of at most 15"),
    ("samplers at the limit", "frag", fragment("uniform sampler2D s_a[8];\nuniform samplerCube s_c[8];"), None),
    ("fragment samplers one over", "frag", fragment("uniform sampler2D s_a[17];"),
     "fragment texture units: 17 of at most 16"),
    ("vertex samplers one over", "vert", vertex("uniform sampler2D s_a[9];\nuniform sampler2D s_b[8];"),
     "vertex texture units: 17 of at most 16"),
    ("no compile", "frag", "precision mediump float;\nvoid main() { gl_FragColor = vec3(1.0); }\n", "ERROR"),
]

failures = []
with tempfile.TemporaryDirectory() as folder:
    for index, (name, ext, source, fault) in enumerate(CASES):
        path = os.path.join(folder, f"case{index}.{ext}")
        with open(path, "w") as f:
            f.write(source)
        run = subprocess.run([CHECK, path], capture_output=True, text=True)
        printed = run.stdout + run.stderr
        if fault is None and run.returncode != 0:
            failures.append(f"{name}: rejected\n{printed}")
        elif fault is not None and (run.returncode == 0 or fault not in printed):
            failures.append(f"{name}: want a failure with '{fault}', got code {run.returncode}\n{printed}")

    # Several files in one run: one fault fails the run and names only that file.
    good = os.path.join(folder, "case0.vert")
    bad = os.path.join(folder, "case1.vert")
    run = subprocess.run([CHECK, good, bad], capture_output=True, text=True)
    if run.returncode == 0 or good in run.stdout or bad not in run.stdout:
        failures.append(f"two files: code {run.returncode}\n{run.stdout}")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
