#!/usr/bin/env bash
# Planted for the lint stage's test: a cd whose failure is not checked.
cd /nowhere
echo "went on in $(pwd)"
