#!/usr/bin/env bash
# Runs LibreOffice for a test: run-office.sh SECONDS ARGUMENTS... runs
# `timeout SECONDS soffice ARGUMENTS...` and exits with its status.
#
# Now and then LibreOffice dies while it starts with a new profile, before it has opened
# any document ("Unspecified Application Error" after a WrappedTargetRuntimeException, or a
# signal), most often when several tests start it at once. Such a start is run once more
# with the same arguments; any other failure, a time-out included, is reported as it is.
set -u
seconds=$1
shift

attempt() {
  output=$(timeout "$seconds" soffice "$@" 2>&1)
  status=$?
  printf '%s\n' "$output"
}

attempt "$@"
if [ "$status" -ne 0 ] && [ "$status" -ne 124 ] &&
   { [ "$status" -gt 128 ] || [[ $output == *"Unspecified Application Error"* ]]; }; then
  echo "run-office.sh: soffice failed while starting (status $status); running it once more" >&2
  attempt "$@"
fi
exit "$status"
