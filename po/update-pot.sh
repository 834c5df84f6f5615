#!/usr/bin/env bash
# Extracts Velcon's texts into Velcon.pot and merges them into every translation.
#
# Where the texts come from:
#   - wx code (shell/, forms/, tools/): _("..."), wxTRANSLATE("...") for tables of captions,
#     wxGetTranslation of a marked text;
#   - the core (link/, params/, tools/ logic): common::Translate("...") with a literal, and every
#     string literal of a file named messages.h (the core keeps the texts it hands to the window
#     there, as named constants).
# Burnwell, velcon-cli and scanner-sim are not part of this catalogue.
set -euo pipefail
cd "$(dirname "$0")/.."

sources=$(find shell forms tools link params common -name '*.cpp' -o -name '*.h' 2>/dev/null | sort)
messages=$(find link params tools -name 'messages.h' 2>/dev/null | sort)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

xgettext --from-code=UTF-8 --language=C++ --sort-by-file --no-wrap \
  --keyword=_ --keyword=wxTRANSLATE --keyword=wxGetTranslation --keyword=wxPLURAL:1,2 --keyword=Translate \
  --keyword=VELCON_LEAF_PAGE:2 \
  --package-name=Velcon --package-version=1.6.2 -o "$tmp/marked.pot" $sources
if [ -n "$messages" ]; then
  xgettext --from-code=UTF-8 --language=C++ --extract-all --sort-by-file --no-wrap \
    -o "$tmp/messages.pot" $messages
  msgcat --use-first --no-wrap -o po/Velcon.pot "$tmp/marked.pot" "$tmp/messages.pot"
else
  cp "$tmp/marked.pot" po/Velcon.pot
fi
# The creation date would make every run a change.
sed -i '/^"POT-Creation-Date:/d' po/Velcon.pot
for po in po/*.po; do
  msgmerge --quiet --update --backup=none --no-wrap "$po" po/Velcon.pot
done
