# Sourced by bench/install_vs_nsis.sh: makes what its sets install, both
# installers of each (ours' package, the NSIS script and its installer), in
# build/bench-install, build/bench-scale and build/bench-many. Uses the
# settings of install_vs_nsis.sh (the sets, their sizes, has_set).

prepare() {
  bash scripts/deps.sh
  command -v makensis >/dev/null || {
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends nsis >/dev/null
  }
  cmake --preset win64 >/dev/null
  cmake --build build/win64 -j2 --target zandor_setup wintool demo_zandor trivial_gui floor_write

  # The gigabyte files are kept between runs: they take a while to make.
  find "$work" -mindepth 1 -maxdepth 1 ! -name gigabytes -exec rm -rf {} + 2>/dev/null || true
  mkdir -p "$work/client" "$work/sink"
  if has_set client; then
    bash bench/client_files.sh "$work/client"
    cp build/win64/demo/client/zandor.exe "$work/client/"
    build/win64/host-tools/mkpayload -o "$work/package.bin" "$work/client" >/dev/null
    write_nsi "$work/client" "$work/zandor_nsis.exe" >"$work/zandor_nsis.nsi"
    makensis -V1 "$work/zandor_nsis.nsi"
    ((scale_runs == 0)) || for copies in "${scale_copies[@]}"; do prepare_scale "$copies"; done
  fi
  if has_set many || has_set wizard; then prepare_many "$many_files" 12 nsis; fi
  if has_set calls; then for count in "${calls_sets[@]}"; do prepare_many "$count" 0; done; fi
  if has_set gigabytes; then prepare_gigabytes; fi

  # A prefix of the benchmark's own: the test prefix keeps no trace of it.
  bash scripts/wine-prefix.sh --reuse >/dev/null
}

# A larger client of the same kind of files: the client files copied into
# subfolders, the client program once; its package and NSIS installer. Each
# copy gets a line of its own at its end, so no two files are the same (NSIS
# would store identical files once). Making them takes minutes: they are kept
# in build/bench-scale and made again only when the client files changed.
prepare_scale() {
  local copies=$1 dir="$scale_work/scale$1"
  local stamp
  stamp=$(cd "$work/client" && find . -type f -printf '%P %s\n' | LC_ALL=C sort | md5sum | cut -c1-32)
  [[ -f "$dir/done" && "$(cat "$dir/done")" == "$stamp" ]] && return
  rm -rf "$dir"
  mkdir -p "$dir/client"
  cp "$work/client/zandor.exe" "$dir/client/"
  for i in $(seq "$copies"); do
    mkdir -p "$dir/client/part$i"
    find "$work/client" -type f ! -name zandor.exe -exec cp {} "$dir/client/part$i/" \;
    find "$dir/client/part$i" -type f -exec sh -c 'echo "copy $0" >>"$1"' "$i" {} \;
  done
  build/win64/host-tools/mkpayload -o "$dir/package.bin" "$dir/client" >/dev/null
  write_nsi "$dir/client" "$dir/zandor_nsis.exe" >"$dir/zandor_nsis.nsi"
  makensis -V1 "$dir/zandor_nsis.nsi"
  echo "$stamp" >"$dir/done"
}

# A many-files client of $1 files, $2 of them big (bench/many_files.py), with
# the client program; its package and, when $3 is "nsis", its NSIS installer.
# Kept in build/bench-many: the files are made again only when the generator
# or the counts changed, the package and installer when the client program
# did too.
prepare_many() {
  local count=$1 big=$2 nsis=${3:-} dir="$many_work/files$1"
  local files_stamp package_stamp
  files_stamp="$(md5sum <bench/many_files.py | cut -c1-32) $count $big"
  if [[ ! -f "$dir/files.done" || "$(cat "$dir/files.done")" != "$files_stamp" ]]; then
    rm -rf "$dir"
    mkdir -p "$dir/client"
    echo "making the many-files set of $count files in $dir" >&2
    python3 bench/many_files.py "$dir/client" "$count" "$big"
    echo "$files_stamp" >"$dir/files.done"
  fi
  package_stamp="$files_stamp $(md5sum <build/win64/demo/client/zandor.exe | cut -c1-32) $nsis"
  [[ -f "$dir/done" && "$(cat "$dir/done")" == "$package_stamp" ]] && return
  cp build/win64/demo/client/zandor.exe "$dir/client/"
  build/win64/host-tools/mkpayload -o "$dir/package.bin" "$dir/client" >/dev/null
  if [[ -n "$nsis" ]]; then
    write_nsi "$dir/client" "$dir/zandor_nsis.exe" >"$dir/zandor_nsis.nsi"
    makensis -V1 "$dir/zandor_nsis.nsi"
  fi
  echo "$package_stamp" >"$dir/done"
}

# The NSIS installer of the files in $1, written to $2: the same steps as our
# silent run, in the same order, under names of its own.
write_nsi() {
  local client=$1 out=$2
  cat <<NSI
Unicode true
Target amd64-unicode
SetCompressor zlib
Name "Zandor"
OutFile "$out"
InstallDir "\$PROGRAMFILES64\\zandor_nsis"
RequestExecutionLevel admin
SilentInstall normal
Page instfiles

Section
  SetOutPath "\$INSTDIR"
  File /r "$client/*"
  CreateDirectory "\$SMPROGRAMS\\Zandor NSIS"
  CreateShortCut "\$SMPROGRAMS\\Zandor NSIS\\Zandor.lnk" "\$INSTDIR\\zandor.exe"
  CreateShortCut "\$SMPROGRAMS\\Zandor NSIS\\Uninstall.lnk" "\$INSTDIR\\ZdUninst.exe"
  CreateShortCut "\$DESKTOP\\Zandor NSIS.lnk" "\$INSTDIR\\zandor.exe"
  WriteRegStr HKLM "Software\\zandor_nsis" "path" "\$INSTDIR"
  WriteRegStr HKLM "Software\\zandor_nsis" "version" "1.0.0.5"
  WriteRegStr HKLM "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\zandor_nsis" "DisplayName" "Zandor"
  WriteRegStr HKLM "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\zandor_nsis" "UninstallString" "\$INSTDIR\\ZdUninst.exe"
  WriteRegStr HKLM "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\zandor_nsis" "DisplayVersion" "1.0.0.5"
  WriteRegStr HKCR "zdtd_nsis" "URL Protocol" ""
  WriteRegStr HKCR "zdtd_nsis\\DefaultIcon" "" "\$INSTDIR\\zandor.exe"
  WriteRegStr HKCR "zdtd_nsis\\Shell\\Open\\command" "" '"\$INSTDIR\\zandor.exe" "%1"'
  Exec '"\$INSTDIR\\zandor.exe"'
  WriteINIStr "\$APPDATA\\zandor_nsis\\config.ini" "config" "areaid" "160"
SectionEnd
NSI
}


# BENCH_GB_FILES incompressible files of 1 GiB and their package, in
# $work/gigabytes, kept while their count stays.
prepare_gigabytes() {
  local dir="$work/gigabytes" i
  [[ -f "$dir/done" && "$(cat "$dir/done")" == "$gb_files" ]] && return
  rm -rf "$dir"
  mkdir -p "$dir/client"
  echo "making $gb_files incompressible files of 1 GiB in $dir" >&2
  for i in $(seq "$gb_files"); do head -c $((1 << 30)) /dev/urandom >"$dir/client/data$i.pak"; done
  cp build/win64/demo/client/zandor.exe "$dir/client/"
  build/win64/host-tools/mkpayload -o "$dir/package.bin" "$dir/client" >/dev/null
  rm -rf "$dir/client"
  echo "$gb_files" >"$dir/done"
}
