#!/usr/bin/env bash
# Leaves the icon files that the app tests make from pictures and programs in
# a folder, as samples for check_ico.py, by running those tests under Wine
# with VORLAPAN_ICO_SAMPLES naming the folder.
#
#   app_samples.sh APP_TESTS.EXE FOLDER
set -euo pipefail
VORLAPAN_ICO_SAMPLES="Z:$2" wine "$1" --gtest_filter='IcoMake.*' --gtest_brief=1
