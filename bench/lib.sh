# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Sourced by the benchmark scripts; not a benchmark itself.

# -n <runs>: sets runs (default the first argument) and OPTIND; the caller then shifts
# the options away with shift $((OPTIND - 1)).
runs_option() {  # runs_option <default runs> "$@"
  runs=$1
  shift
  local opt
  while getopts "n:" opt; do
    case $opt in
      n) runs=$OPTARG ;;
      *) exit 2 ;;
    esac
  done
}
