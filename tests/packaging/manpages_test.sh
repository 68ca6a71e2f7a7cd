#!/bin/sh
# The manual pages of the build folder $1 say everything the programs' own
# --help says (also those of the programs named after $1, such as
# faldmark-web): every usage line, every command and option with all its
# words, and each one's description.  The pages are made from --help by help2man; a
# page that was not made again, or a help text laid out so that help2man
# drops or garbles part of it, fails here.
set -eu
build=$1
shift
export LC_ALL=C MANWIDTH=1000
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "manpages: $*" >&2; failures=$((failures + 1)); }

# One line of text with every run of blanks made one blank.
squeeze() { tr -s ' \n\t' '   ' | sed 's/^ //; s/ $//'; }

for program in faldmark-cli faldmark rillog "$@"; do
  page="$build/packaging/$program.1.gz"
  [ -f "$page" ] || { fail "no manual page $page"; continue; }
  man --nh --nj -l "$page" 2> "$scratch/man.err" | squeeze > "$scratch/page"
  [ -s "$scratch/man.err" ] && fail "$program.1: $(cat "$scratch/man.err")"
  "$build/bin/$program" --help > "$scratch/help" || { fail "$program --help failed"; continue; }

  # Usage lines: "Usage: PROGRAM ..." and "  or:  PROGRAM ...".
  sed -n 's/^Usage: //p; s/^  or:  //p' "$scratch/help" > "$scratch/usage"
  [ -s "$scratch/usage" ] || fail "$program --help has no usage line"
  while IFS= read -r line; do
    grep -qF -- "$(echo "$line" | squeeze)" "$scratch/page" || fail "$program.1 lacks the usage \"$line\""
  done < "$scratch/usage"

  # Items: a line of two blanks and a word (a command with its words, or an
  # option) and its description, beside it or on the lines under it.
  awk '
    /^  or:  / { next }
    /^  [^ ]/ {
      if (tag != "") print tag "\t" about
      line = substr($0, 3); tag = line; about = ""
      n = index(line, "  ")
      if (n > 0) { tag = substr(line, 1, n - 1); about = substr(line, n) }
      next
    }
    /^      / && tag != "" { about = about " " $0; next }
    { if (tag != "") print tag "\t" about; tag = "" }
    END { if (tag != "") print tag "\t" about }' "$scratch/help" > "$scratch/items"
  [ -s "$scratch/items" ] || fail "$program --help lists no command or option"
  while IFS="$(printf '\t')" read -r tag about; do
    grep -qF -- "$(echo "$tag" | squeeze)" "$scratch/page" || fail "$program.1 lacks \"$tag\""
    about=$(echo "$about" | squeeze)
    [ -z "$about" ] || grep -qF -- "$about" "$scratch/page" || fail "$program.1 lacks the description of \"$tag\": $about"
  done < "$scratch/items"
  echo "$program.1: $(wc -l < "$scratch/usage") usage lines, $(wc -l < "$scratch/items") commands and options"
done

# The commands and options of faldmark-cli that users look for first.
for word in "report SITE" "--print OUT.pdf" "--save-data" "chart SITE AIRSPACE GROUP" "download" "--password-file F" \
            "--password -" "export SITE" "properties SITE AIRSPACE" "sites [add FOLDER" "add-new NAME" "batch" \
            "overview SITE" "eval SITE" "decrypt" "import FILE" "series SITEFOLDER" "--yes" "--no" "--verbose" "--version"; do
  man --nh --nj -l "$build/packaging/faldmark-cli.1.gz" 2> /dev/null | squeeze | grep -qF -- "$word" \
    || fail "faldmark-cli.1 lacks $word"
done

[ $failures -eq 0 ] || { echo "manpages: $failures failures" >&2; exit 1; }
