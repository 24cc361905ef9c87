#!/bin/sh
# A state saved from the effect, restored by a third-party host: MrsWatson
# renders a test signal through the library with the state of an .fxp file
# written from the effect's chunk, and the test host renders the same signal
# with the same state. Both renderings must agree, and differ from one
# without the state (so the state was restored, not ignored).
#
#   third-party-host.sh <TestHost.exe> <TavelEQ.dll> <mrswatson64.exe> <work folder> [--through-bank] [settings]
#
# With --through-bank the state is the one a fresh instance plays after the
# set-up instance's bank was restored into it, as when a host reopens a
# project; both renderings must then also agree with the set-up instance's.
#
# Exit code 77 (skipped) when MrsWatson is not installed (scripts/setup
# installs it).
set -eu
testhost=$1
plugin=$2
mrswatson=$3
work=$4
shift 4
write_mode=--write-fxp
if [ "${1:-}" = --through-bank ]; then
  write_mode=--write-fxp-through-bank
  shift
fi
if [ ! -f "$mrswatson" ]; then
  echo "SKIP: $mrswatson is not installed (scripts/setup installs it)"
  exit 77
fi
wine_run="$(cd "$(dirname "$0")/../.." && pwd)/scripts/wine-run"
rm -rf "$work"
mkdir -p "$work"
# The library's own copy keeps its log out of the other tests' way.
cp "$plugin" "$work/TavelEQ.dll"
cp "$mrswatson" "$work/mrswatson64.exe"
cd "$work"
"$wine_run" "$testhost" --write-signal in.wav 2
"$wine_run" "$testhost" $write_mode TavelEQ.dll state.fxp "$@"
"$wine_run" mrswatson64.exe --quiet --plugin-root . --plugin "TavelEQ,state.fxp" --input in.wav --output thirdparty.wav
"$wine_run" "$testhost" --render TavelEQ.dll in.wav restored.wav --fxp state.fxp
"$wine_run" "$testhost" --render TavelEQ.dll in.wav plain.wav
"$wine_run" "$testhost" --render TavelEQ.dll in.wav direct.wav "$@"
# The third-party host writes 16-bit samples: a few steps of 2^-15 apart.
"$wine_run" "$testhost" --compare thirdparty.wav restored.wav 0.0001
"$wine_run" "$testhost" --differ restored.wav plain.wav 0.01
# The restored state is the state that was set up.
"$wine_run" "$testhost" --compare restored.wav direct.wav 0.0001
