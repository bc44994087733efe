# Standard output to a file: exactly the banner, 200 progress lines, the empty
# line and the result, each ended by CR LF, and no escape byte.
set -euo pipefail
BIN=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
"$BIN" < /dev/null > "$work/out" 2> "$work/err" || status=$?
[ "$status" = 0 ] || { echo "FAIL: exit status $status"; exit 1; }
[ ! -s "$work/err" ] || { echo "FAIL: wrote to standard error"; cat "$work/err"; exit 1; }
if grep -q $'\e' "$work/out"; then echo "FAIL: escape byte in the output"; exit 1; fi

# Every line ends in CR LF, the last one included.
lines=$(wc -l < "$work/out")
crlf=$(grep -c $'\r$' "$work/out")
[ "$lines" = 205 ] || { echo "FAIL: $lines lines, expected 205"; exit 1; }
[ "$crlf" = 205 ] || { echo "FAIL: only $crlf lines end in CR LF"; exit 1; }
[ "$(tail -c 2 "$work/out" | od -An -tx1 | tr -d ' ')" = 0d0a ] || { echo "FAIL: no final CR LF"; exit 1; }

tr -d '\r' < "$work/out" > "$work/lines"
{
  echo "Ferrowick [TARN Edition]"
  sed -n 2,3p "$work/lines"  # the credit and copyright wording is ours to choose; checked below
  for pass in $(seq 1 200); do printf 'Progress:  %d %%  \n' $((pass / 2)); done
  echo ""
} > "$work/expected"
head -n 204 "$work/lines" | cmp -s - "$work/expected" || {
  echo "FAIL: lines differ"; diff <(head -n 204 "$work/lines") "$work/expected" | head; exit 1; }
sed -n 2,3p "$work/lines" | grep -q '^[[:print:]]\{1,80\}$' || { echo "FAIL: banner lines 2-3"; exit 1; }
tail -n 1 "$work/lines" | grep -Eq '^Result: [ -][0-9.]+(E[+-][0-9]{2})? $' || {
  echo "FAIL: result line '$(tail -n 1 "$work/lines")'"; exit 1; }
echo ok
