#!/usr/bin/env bash
# Registers korvex-finance as the handler of korvex-finance: links for the
# current user (Linux desktops): writes the desktop entry for the given
# executable and makes it the default for x-scheme-handler/korvex-finance.
#
#   host/shell/install-desktop-entry.sh /path/to/build/host/korvex-finance
set -euo pipefail
exe="$(realpath "${1:?usage: install-desktop-entry.sh PATH_TO_korvex-finance}")"
[ -x "$exe" ] || { echo "not an executable: $exe" >&2; exit 1; }
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
# Escape what sed and the desktop entry's quoted Exec field treat specially.
escaped=$(printf '%s' "$exe" | sed -e 's/[\\"`$]/\\\\&/g' -e 's/[&|]/\\&/g')
sed "s|@KORVEX_FINANCE_EXEC@|$escaped|" "$here/korvex-finance.desktop.in" > "$apps/korvex-finance.desktop"
if command -v xdg-mime >/dev/null 2>&1; then
  xdg-mime default korvex-finance.desktop x-scheme-handler/korvex-finance
fi
if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database "$apps" >/dev/null 2>&1 || true
fi
echo "registered $exe for korvex-finance: links ($apps/korvex-finance.desktop)"
