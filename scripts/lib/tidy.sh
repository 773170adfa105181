# clang-tidy (.clang-tidy at the root) over the C++ sources of server/ and
# host/ in build/compile_commands.json (generated moc sources excluded).
# Sourced by scripts/test.
#
# A whole-tree run takes far longer than the rest of the test command on two
# cores, so by default only what changed is checked:
#   - the sources changed since the base, committed or not, and the sources
#     that include a changed header;
#   - the base: KORVEX_TIDY_BASE if set (CI passes the commit before its push);
#     else the merge-base with main when HEAD is not main; else HEAD~1 (a clean
#     clone of main checks its last commit);
#   - everything when .clang-tidy changed, or with KORVEX_TIDY=all, or when no
#     base can be found (a shallow clone of one commit).

tidy_base() {
  if [ -n "${KORVEX_TIDY_BASE:-}" ]; then echo "$KORVEX_TIDY_BASE"; return; fi
  if git rev-parse -q --verify main >/dev/null &&
     [ "$(git rev-parse HEAD)" != "$(git rev-parse main)" ]; then
    git merge-base HEAD main && return
  fi
  git rev-parse -q --verify HEAD~1 || true
}

# Prints the sources to check, one a line (absolute paths as the database has them).
tidy_files() {
  local db="$1" all="${KORVEX_TIDY:-}" base changed
  local sources
  sources=$(python3 -c 'import json,sys; [print(e["file"]) for e in json.load(open(sys.argv[1]))]' "$db" |
            grep -E "^$PWD/(server|host)/" | sort -u)
  base=$(tidy_base)
  if [ "$all" != all ] && [ -z "$base" ]; then all=all; fi
  if [ "$all" != all ]; then
    changed=$( { git diff --name-only "$base" --; git ls-files --others --exclude-standard; } | sort -u)
    grep -qx '.clang-tidy' <<<"$changed" && all=all
  fi
  if [ "$all" = all ]; then echo "$sources"; return; fi
  local f
  while read -r f; do
    [ -n "$f" ] && [ -f "$f" ] || continue
    case "$f" in
      server/*.cpp | host/*.cpp) grep -x "$PWD/$f" <<<"$sources" || true ;;
      server/*.hpp | server/*.h | host/*.hpp | host/*.h)
        # the sources that include it by its file name
        grep -lE "#include \"([^\"]*/)?$(basename "$f")\"" $sources 2>/dev/null || true ;;
    esac
  done <<<"$changed" | sort -u
}

tidy_run() {
  local db="$root/build/compile_commands.json"
  [ -f "$db" ] || { echo "no $db (configure the build first)"; return 1; }
  local files
  files=$(tidy_files "$db")
  if [ -z "$files" ]; then
    echo "clang-tidy: no changed C++ sources since ${KORVEX_TIDY_BASE:-$(tidy_base)}"
    return 0
  fi
  echo "clang-tidy: $(wc -l <<<"$files") source(s)"
  # run-clang-tidy takes regexes; the paths are anchored and escaped.
  local patterns
  patterns=$(sed -E 's/[][\.^$*+?(){}|]/\\&/g; s/^/^/; s/$/$/' <<<"$files")
  # The compile database holds GCC-only flags (-Wno-restrict,
  # -fno-var-tracking-assignments, ...) that clang reports as errors: tidy
  # reads a copy without the options clang does not know.
  local tidy_db
  tidy_db=$(mktemp -d)
  python3 - "$db" "$tidy_db/compile_commands.json" <<'PY'
import json, sys
gcc_only = ("-fno-var-tracking-assignments", "-Wno-maybe-uninitialized", "-Wno-restrict")
entries = json.load(open(sys.argv[1]))
for e in entries:
    if "command" in e:
        e["command"] = " ".join(w for w in e["command"].split(" ") if w not in gcc_only)
    if "arguments" in e:
        e["arguments"] = [w for w in e["arguments"] if w not in gcc_only]
json.dump(entries, open(sys.argv[2], "w"))
PY
  local rc=0
  # shellcheck disable=SC2086
  run-clang-tidy -p "$tidy_db" -j2 -quiet $patterns || rc=$?
  rm -rf "$tidy_db"
  return "$rc"
}
