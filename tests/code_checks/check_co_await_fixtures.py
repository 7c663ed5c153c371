#!/usr/bin/env python3
"""Runs the co_await check on the tree, which must pass, and on each fixture, where it must find
exactly the lines marked "// site" (none in the clean fixture)."""
import os
import subprocess
import sys

source, fixtures = sys.argv[1], sys.argv[2]
check = os.path.join(source, 'scripts', 'check-co-await-lambdas')
failed = False

tree = subprocess.run([check, os.path.join(source, 'app'), os.path.join(source, 'packages')],
                      capture_output=True, text=True)
if tree.returncode != 0:
    print(tree.stdout + tree.stderr)
    failed = True

for name in sorted(os.listdir(fixtures)):
    path = os.path.join(fixtures, name)
    with open(path, encoding='utf-8') as f:
        marked = [n for n, line in enumerate(f, 1) if line.rstrip().endswith('// site')]
    run = subprocess.run([check, path], capture_output=True, text=True)
    found = [int(line.split(':')[1]) for line in run.stdout.splitlines() if line]
    if found != marked or run.returncode != (1 if marked else 0):
        print(f'{name}: found lines {found} (exit {run.returncode}), marked {marked}')
        failed = True

if failed:
    sys.exit(1)
print('co_await check: the tree is clean and every fixture reads as marked')
