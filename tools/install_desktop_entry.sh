#!/usr/bin/env bash
# Puts the workstation into the desktop's application menu for the current user: the icon into
# the user's icon theme and a desktop entry that starts the built program from this project
# folder (it reads its specimen from the data/ folder there). Run again after moving the project.
#   XDG_DATA_HOME  where both go (default: ~/.local/share)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
data_home=${XDG_DATA_HOME:-$HOME/.local/share}
applications=$data_home/applications

"$top/build/tools/icon/celvane_icon" "$data_home/icons/hicolor"
mkdir -p "$applications"
# The Exec key quotes its argument: inside the quotes '"', '`', '$' and '\' take a backslash,
# which the entry's string escaping doubles, and '%' is written '%%'.
exec_path=$(printf '%s' "$top/build/app/celvane" |
  sed -e 's/\\/\\\\\\\\/g' -e 's/"/\\\\"/g' -e 's/`/\\\\`/g' -e 's/\$/\\\\$/g' -e 's/%/%%/g')
path_value=$(printf '%s' "$top" | sed -e 's/\\/\\\\/g')
cat > "$applications/celvane.desktop.new" <<ENTRY
[Desktop Entry]
Type=Application
Name=Celvane
GenericName=Raman workstation
Comment=Single-cell Raman spectroscopy workstation (simulation)
Exec="$exec_path"
Path=$path_value
Icon=celvane
Terminal=false
Categories=Science;Education;
ENTRY
mv "$applications/celvane.desktop.new" "$applications/celvane.desktop"
command -v update-desktop-database >/dev/null && update-desktop-database -q "$applications" 2>/dev/null || true
echo "Installed the desktop entry $applications/celvane.desktop"
