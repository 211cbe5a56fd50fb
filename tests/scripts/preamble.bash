# Sourced first by the shell tests: a scratch directory $work, removed when
# the test exits, and fail MESSAGE, which reports a failure on standard
# error under the test's name and sets status, the test's exit status at its
# end, to 1.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "$(basename "$0" .sh): $*" >&2
  status=1
}
