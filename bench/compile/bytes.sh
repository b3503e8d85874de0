#!/bin/bash
# Writes the digest of what a whole compile stores (bench_compile --bytes) for every sample
# application and for generated applications of 10,000 and 100,000 statement lines, one file
# each, into a directory. Run it with the binaries of two builds and compare the directories:
# speed work on the compiler must leave every line the same.
# Usage: bytes.sh bench_compile-binary output-directory
set -e
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
mkdir -p "$2"
out=$(cd "$2" && pwd)
tmp=$(mktemp -d)
python3 "$here/statements.py" app 10000 > "$tmp/app10k.txt"
python3 "$here/statements.py" app 100000 > "$tmp/app100k.txt"
# Names the application does not declare: the compile stops at the first error.
python3 "$here/statements.py" kor 3000 > "$tmp/undeclared.txt"
# The samples name their resource files relative to their own directory.
cd "$here/../../samples"
for f in *.apt; do "$bin" --bytes-of "$f" > "$out/$f.txt" 2>&1 || true; done
for f in app10k app100k undeclared; do "$bin" --bytes "$tmp/$f.txt" > "$out/$f.txt" 2>&1 || true; done
rm -rf "$tmp"
