#!/bin/sh
# Runs one Java test command. Fails on a non-zero exit status, on "fatal error" and on any -Xcheck:jni
# warning in the output: a JVM that crashes in a native thread at exit can still exit 0.
out=$(mktemp) || exit 1
trap 'rm -f "$out"' EXIT
"$@" >"$out" 2>&1
status=$?
cat "$out"
if [ "$status" -ne 0 ]; then
    echo "run_java_test: exit status $status"
    exit 1
fi
if grep -q -i "fatal error" "$out"; then
    echo "run_java_test: fatal error in the output"
    exit 1
fi
if grep -q -E "WARNING in native method|WARNING: JNI" "$out"; then
    echo "run_java_test: -Xcheck:jni warning in the output"
    exit 1
fi
exit 0
