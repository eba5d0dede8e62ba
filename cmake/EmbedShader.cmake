# Turns one shader file into a header holding its text as a string constant.
# Invoked as: cmake -DIN=<file> -DOUT=<header> -DNAME=<identifier> -P EmbedShader.cmake
file(READ ${IN} text)
string(REPLACE ")glsl\"" ")glsl \"" text "${text}")
file(WRITE ${OUT}.tmp "// Generated from a shader source file; do not edit.\n#pragma once\n\nstatic constexpr const char ${NAME}[] = R\"glsl(${text})glsl\";\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
