#!/usr/bin/env bash
# What the programs promise about files and standard streams, checked on
# whole runs where a golden case cannot set the scene: closed and full
# standard streams, a file size limit, inputs that open but cannot be read,
# outputs that are devices, FIFOs, symbolic links or names of descriptors,
# new files written by several runs at once, and signals during a write and
# while a converter writes the output.
#
#   tests/outputs.sh BINDIR SOURCEDIR
#
# Faults of the system are injected with strace (a read error at each read
# of an input, signals and failures at chosen calls), and the attacks open
# only to a plain user are run as one (nobody, with setpriv); without strace
# or as a plain user those cases are skipped.
#
# Each case runs a shell command in a fresh folder holding the inputs below,
# with an old file "OLD" at every output name it lists, and checks the exit
# status, standard error (lines of the sanitizers' own left out), and what
# each listed file holds afterwards: OLD (left as it was), the name of a
# reference output under ref/ (complete), "-" (absent) or "*" (made by the
# command itself). No other file may appear in the folder.
set -u
bin=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
export PATH="$bin:$PATH"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Inputs: complete 37 x 37 maps, big enough that every output passes the
# size limit of the cases below (20 KiB).
mkdir "$tmp/inputs" "$tmp/ref"
cd "$tmp/inputs" || exit 1
cp "$src/gridfuse/examples/ala2_c36m_vacuum_10deg.map" a.map
cp "$src/spinfuse/examples/alpha.or" a.or
awk 'NR == 1 { print "grid table" } NR > 2 && NF >= 3 { print $1, $2, 0, $3 - 29 }' a.map >grid.tab
awk 'NR == 1 { print "profile" } NR > 2 && NF >= 3 { print "P" NR, $2 - 180, $3 + 30 }' a.map >prof.tor
mkdir dir
printf 'a.map\n\nt.map\n' >gridfuse.answers
printf -- '-0.1138\na.or\n\nt.or\n' >spinfuse.answers
printf 'a.map\n5\n' >basinmeter.answers
head -n 401 "$src/samplemap/examples/ala2_vac_unbiased_stateA_first4000.colvar" >s.colvar
cp "$src/mapconvert/examples/ala2_vac_fes_phipsi_60x60.dat" fes.dat

# Reference outputs of plain runs.
(
    cd "$tmp/ref" && cp -R "$tmp/inputs/." . &&
        gridfuse <gridfuse.answers >/dev/null && mv t.map gridfuse.map &&
        spinfuse <spinfuse.answers >/dev/null && mv t.or spinfuse.or &&
        gridpop grid.tab gridpop.pop >/dev/null && torsionpop prof.tor torsionpop.pop >/dev/null &&
        mapplot a.map mapplot.svg && samplemap -o samplemap.map s.colvar
) 2>/dev/null || { echo "reference runs failed"; exit 1; }

fail=0
n=0
# t NAME STATUS STDERR COMMAND [FILE=WANT ...]
t() {
    local name=$1 want_status=$2 want_err=$3 cmd=$4
    shift 4
    local work=$tmp/work$((n++)) expect file want status err
    mkdir "$work" && cp -R "$tmp/inputs/." "$work/"
    for expect in "$@"; do
        file=${expect%%=*}
        [ "${expect#*=}" = OLD ] && echo OLD >"$work/$file"
    done
    # The shell's own note of a command killed by a signal is left out.
    { (cd "$work" && bash -c "$cmd") 2>"$work.err"; } 2>/dev/null
    status=$?
    err=$(grep -v '^==[0-9]*==' "$work.err")
    local bad=()
    [ "$status" = "$want_status" ] || bad+=("status $status, expected $want_status")
    [ "$err" = "$want_err" ] || bad+=("standard error: [$err], expected [$want_err]")
    for expect in "$@"; do
        file=${expect%%=*}
        want=${expect#*=}
        if [ "$want" = '*' ]; then
            :
        elif [ "$want" = - ]; then
            [ -e "$work/$file" ] && bad+=("$file exists")
        elif [ "$want" = OLD ]; then
            [ "$(cat "$work/$file" 2>&1)" = OLD ] || bad+=("$file changed")
        elif ! cmp -s "$tmp/ref/$want" "$work/$file"; then
            bad+=("$file is not the complete output ($want)")
        fi
    done
    local extra
    extra=$(cd "$work" && ls -A | grep -v -x -F -f <(ls -A "$tmp/inputs"; for expect in "$@"; do echo "${expect%%=*}"; done))
    [ -z "$extra" ] || bad+=("stray files: $extra")
    if [ ${#bad[@]} -gt 0 ]; then
        echo "FAIL $name"
        printf '    %s\n' "${bad[@]}"
        fail=1
    else
        echo "ok   $name"
    fi
}

# A closed standard output: the output file must not take its descriptor.
t closed-stdout-gridpop 1 'gridpop: standard output: Bad file descriptor' \
    'gridpop grid.tab o.pop >&-' o.pop=gridpop.pop
t closed-stdout-torsionpop 1 'torsionpop: standard output: Bad file descriptor' \
    'torsionpop prof.tor o.pop >&-' o.pop=torsionpop.pop

# A file size limit part way through an output: the old file stays whole.
t size-limit-gridfuse 1 $'Can\'t open  for reading\nError closing t.map' \
    'ulimit -f 20; gridfuse <gridfuse.answers >/dev/null' t.map=OLD
t size-limit-spinfuse 1 $'Can\'t open  for reading\nError closing t.or' \
    'ulimit -f 20; spinfuse <spinfuse.answers >/dev/null' t.or=OLD
t size-limit-gridpop 1 'Error closing o.pop' \
    'ulimit -f 20; gridpop grid.tab o.pop >/dev/null' o.pop=OLD
t size-limit-torsionpop 1 'Error closing o.pop' \
    'ulimit -f 20; torsionpop prof.tor o.pop >/dev/null' o.pop=OLD
t size-limit-mapplot 1 $'Error closing plot.svg\nmapplot: plot.svg: not written' \
    'ulimit -f 20; mapplot a.map plot.svg' plot.svg=OLD

# A disk that fills up part way: a small file system of its own, where the
# machine lets us mount one (root); the check of the old file is made inside
# the command, before the file system goes (status 9 when it fails).
if mkdir "$tmp/disk" && mount -t tmpfs -o size=40k tmpfs "$tmp/disk" 2>/dev/null; then
    umount "$tmp/disk"
    disk='mkdir disk && mount -t tmpfs -o size=40k tmpfs disk && echo OLD >disk/out && cp disk/out old'
    kept='test "$(cat disk/out)" = OLD && test "$(ls -A disk)" = out; c=$?; umount disk; rmdir disk; rm old
          [ $c = 0 ] || { ls -la disk >&2; exit 9; }'
    t full-disk-gridfuse 1 $'Can\'t open  for reading\nError closing disk/out' \
        "$disk; printf 'a.map\n\ndisk/out\n' | gridfuse >/dev/null; s=\$?; $kept; exit \$s"
    t full-disk-gridpop 1 'Error closing disk/out' \
        "$disk; gridpop grid.tab disk/out >/dev/null; s=\$?; $kept; exit \$s"
else
    echo "skip full-disk (no tmpfs mount here)"
fi

# A full standard output is a failure, and the file is still written.
t full-stdout-gridfuse 1 $'Can\'t open  for reading\ngridfuse: standard output: No space left on device' \
    'gridfuse <gridfuse.answers >/dev/full' t.map=gridfuse.map
t full-stdout-basinmeter 1 'basinmeter: standard output: No space left on device' \
    'basinmeter <basinmeter.answers >/dev/full'
t full-stdout-spinfuse 1 $'Can\'t open  for reading\nspinfuse: standard output: No space left on device' \
    'spinfuse <spinfuse.answers >/dev/full' t.or=spinfuse.or
t full-stdout-gridpop 1 'gridpop: standard output: No space left on device' \
    'gridpop grid.tab o.pop >/dev/full' o.pop=gridpop.pop
t full-stdout-torsionpop 1 'torsionpop: standard output: No space left on device' \
    'torsionpop prof.tor o.pop >/dev/full' o.pop=torsionpop.pop
t full-stdout-usage 1 'gridpop: standard output: No space left on device' \
    'gridpop >/dev/full'
# Written as "-", standard output is flushed when the file is complete: the
# reason of that failure is told at exit.
t full-stdout-samplemap 1 'samplemap: standard output: No space left on device' \
    'samplemap -o - s.colvar >/dev/full'
t full-stdout-mapconvert 1 'mapconvert: standard output: No space left on device' \
    'mapconvert -o - fes.dat >/dev/full'

# An input that opens but cannot be read is no empty input.
t folder-input-gridpop 1 'gridpop: dir: Is a directory' \
    'gridpop dir o.pop >/dev/null' o.pop=OLD
t folder-input-torsionpop 1 'torsionpop: dir: Is a directory' \
    'torsionpop dir o.pop >/dev/null' o.pop=OLD
t folder-input-mapplot 1 'mapplot: dir: Is a directory' \
    'mapplot dir plot.svg' plot.svg=OLD

# Memory running out while a table is read: a number of twenty million
# digits needs more than the limit. The sanitizers cannot run under
# ulimit -v, so a sanitized build gets a limit from them instead.
huge='awk '\''NR == 2 { printf "1"; for (i = 0; i < 20000000; i++) printf "0"; print " 0 0 1" } { print }'\'' grid.tab >huge.tab'
limit='if nm -C "$(command -v gridpop)" 2>/dev/null | grep -q __asan_init; then
           export ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=1
       else ulimit -v 16000; fi'
t allocation-failure-gridpop 1 'gridpop: huge.tab: Cannot allocate memory' \
    "$huge; $limit; gridpop huge.tab o.pop >/dev/null" o.pop=OLD 'huge.tab=*'
hugeprofile='awk '\''NR == 2 { printf "P0 1"; for (i = 0; i < 20000000; i++) printf "0"; print " 1" } { print }'\'' prof.tor >huge.tor'
t allocation-failure-torsionpop 1 'torsionpop: huge.tor: Cannot allocate memory' \
    "$hugeprofile; ${limit//gridpop/torsionpop}; torsionpop huge.tor o.pop >/dev/null" o.pop=OLD 'huge.tor=*'

# Outputs that are not regular files are written, never replaced.
# A device node of the case's own, so that a fault cannot replace the
# machine's /dev/null; making one needs root.
if mknod "$tmp/null" c 1 3 2>/dev/null; then
    rm "$tmp/null"
    t output-device 0 '' \
        'mknod null c 1 3 && mapplot a.map null && test -c null' 'null=*'
else
    echo "skip output-device (no mknod here)"
fi
t output-fifo 0 '' \
    'mkfifo f && { timeout 20 cat f >got.svg & } && mapplot a.map f && wait && test -p f' \
    got.svg=mapplot.svg 'f=*'
t output-symlink 0 '' \
    'echo OLD >real.svg && chmod 640 real.svg && ln -s real.svg plot.svg && mapplot a.map plot.svg &&
     test -L plot.svg && test "$(stat -c %a real.svg)" = 640' \
    real.svg=mapplot.svg plot.svg=mapplot.svg
# The temporary name of old was the output's with ".tmp" and the process id.
t output-planted-link 0 '' \
    'echo MINE >victim && (ln -s victim "plot.svg.tmp$BASHPID" && exec mapplot a.map plot.svg) &&
     test "$(cat victim)" = MINE && rm plot.svg.tmp*' \
    plot.svg=mapplot.svg 'victim=*'
# /dev/stdout names the descriptor itself, which may be a pipe: its link
# text ("pipe:[N]") is no path to follow.
t output-stdout-pipe-gridfuse 0 '' \
    'gridfuse -q -o /dev/stdout a.map | cat >got.map' got.map=gridfuse.map
t output-stdout-pipe-mapplot 0 '' \
    'mapplot a.map /dev/stdout | cat >got.svg' got.svg=mapplot.svg
t output-long-name 0 '' \
    "mapplot a.map $(printf 'n%.0s' {1..250}).svg" "$(printf 'n%.0s' {1..250}).svg=mapplot.svg"

# Names of open descriptors are written through them, never renamed over:
# the log that standard output appends to keeps what it held.
t output-appended-stdout 0 '' \
    'echo old >log && gridfuse -q -o /dev/stdout a.map >>log && echo after >>log &&
     { echo old; cat ../ref/gridfuse.map; echo after; } | cmp -s - log' 'log=*'
t output-descriptor-3 0 '' \
    'echo old >log && mapplot a.map /dev/fd/3 3>>log && { echo old; cat ../ref/mapplot.svg; } | cmp -s - log' 'log=*'
t output-link-to-stdout 0 '' \
    'echo old >log && ln -s /proc/self/fd/1 out && mapplot a.map out >>log && test -L out &&
     { echo old; cat ../ref/mapplot.svg; } | cmp -s - log' 'log=*' 'out=*'
# Every name the system resolves to the program's own descriptor, and a
# link to it, whatever the spelling: written through it (mapplot then
# writes SVG), never renamed over.
for spelling in pid:'/proc/$$/fd/1' self:'/proc//self/fd/1' thread:'/proc/thread-self/fd/1' \
    slashes:'/dev/fd//1' dot:'/proc/self/fd/./1'; do
    label=${spelling%%:*}
    name=${spelling#*:}
    t "output-descriptor-$label-samplemap" 0 '' \
        "echo prev >log && sh -c 'exec samplemap -o $name s.colvar' >>log &&
         { echo prev; cat ../ref/samplemap.map; } | cmp -s - log" 'log=*'
    t "output-descriptor-$label-link-samplemap" 0 '' \
        "echo prev >log && sh -c 'ln -s $name out && exec samplemap -o out s.colvar' >>log && test -L out &&
         { echo prev; cat ../ref/samplemap.map; } | cmp -s - log" 'log=*' 'out=*'
    t "output-descriptor-$label-mapplot" 0 '' \
        "echo prev >log && sh -c 'exec mapplot a.map $name' >>log &&
         { echo prev; cat ../ref/mapplot.svg; } | cmp -s - log" 'log=*'
done
t output-closed-descriptor 1 $'Can\'t open /dev/fd/7 for writing\nmapplot: /dev/fd/7: Bad file descriptor' \
    'mapplot a.map /dev/fd/7'
# - is standard output for the picture too.
t output-dash-mapplot 0 '' 'mapplot a.map - >got.svg' got.svg=mapplot.svg
# A picture named as its map, through a link or another name of the file.
t output-is-input-link 1 'mapplot: plot.svg: is the map to draw; not replaced' \
    'ln -s a.map plot.svg && mapplot a.map plot.svg; s=$?; cmp -s a.map ../inputs/a.map || exit 9; exit $s' 'plot.svg=*'
t output-is-input-hard-link 1 'mapplot: same.map: is the map to draw; not replaced' \
    'ln a.map same.map && mapplot a.map same.map; s=$?; cmp -s same.map ../inputs/a.map || exit 9; exit $s' 'same.map=*'

# A new file gets the mode a plain redirection gives one, under any umask
# and under a default ACL of its folder (set where python3 and the file
# system allow).
t new-target-mode 0 '' \
    'for m in 022 077 002; do (umask $m && echo >made && samplemap -o n.map s.colvar &&
         test "$(stat -c %a n.map)" = "$(stat -c %a made)" && rm n.map made) || exit 3; done'
acl='import os, struct, sys
os.setxattr(sys.argv[1], "system.posix_acl_default", struct.pack("<I", 2) +
            b"".join(struct.pack("<HHI", tag, perm, 0xffffffff) for tag, perm in ((1, 6), (4, 6), (0x20, 4))))'
if mkdir "$tmp/acl" && python3 -c "$acl" "$tmp/acl" 2>/dev/null; then
    rmdir "$tmp/acl"
    t new-target-mode-default-acl 0 '' \
        "mkdir acl && python3 -c '$acl' acl && umask 077 && echo >acl/made && samplemap -o acl/n.map s.colvar &&
         test \"\$(stat -c %a acl/n.map)\" = 664 && test \"\$(stat -c %a acl/made)\" = 664 &&
         cmp -s acl/n.map ../ref/samplemap.map && test \"\$(ls -A acl | tr '\n' ' ')\" = 'made n.map '" 'acl=*'
else
    echo "skip new-target-mode-default-acl (no default ACL here)"
fi
# Runs writing one new file at once each complete it, and it is complete.
t new-target-concurrent 0 '' \
    'for round in {1..20}; do
         pids=(); for i in {1..12}; do samplemap -o n.map s.colvar & pids+=($!); done
         for p in "${pids[@]}"; do wait $p || exit 3; done
         cmp -s n.map ../ref/samplemap.map || exit 4; rm n.map
     done'

# A signal that ends mapplot while its converter writes the picture ends
# the converter too: a fake one that notes its process id and waits.
gone='gone() { ! kill -0 "$1" 2>/dev/null || [ "$(cut -d" " -f3 "/proc/$1/stat" 2>/dev/null)" = Z ]; }'
t converter-ended-with-mapplot 143 '' \
    "$gone"'
     mkdir fake && printf "#!/bin/sh\necho \$\$ >fake.new && mv fake.new fake.pid\nexec sleep 60\n" >fake/rsvg-convert &&
     chmod +x fake/rsvg-convert && PATH=$PWD/fake:$PATH || exit 3
     mapplot a.map o.pdf & m=$!
     for i in {1..100}; do [ -e fake.pid ] && break; sleep 0.1; done
     kill -TERM $m; wait $m; s=$?; p=$(cat fake.pid) || exit 4
     for i in {1..50}; do gone $p && break; sleep 0.1; done
     gone $p || { kill $p; exit 5; }; exit $s' o.pdf=OLD 'fake=*' 'fake.pid=*'

# A folder where no file can be made (no free inode): the old file is not
# rewritten in place.
if mount -t tmpfs -o size=1m,nr_inodes=2 tmpfs "$tmp/disk" 2>/dev/null; then
    umount "$tmp/disk"
    full='mkdir disk && mount -t tmpfs -o size=1m,nr_inodes=2 tmpfs disk && echo OLD >disk/out'
    kept='test "$(cat disk/out)" = OLD && test "$(ls -A disk)" = out; c=$?; umount disk; rmdir disk
          [ $c = 0 ] || exit 9'
    t no-inode-gridfuse 1 $'Can\'t open disk/out for writing\ngridfuse: disk/out: no temporary file can be made beside it: No space left on device' \
        "$full; gridfuse -q -o disk/out a.map; s=\$?; $kept; exit \$s"
else
    echo "skip no-inode (no tmpfs mount here)"
fi

if command -v strace >/dev/null && strace -qq -o /dev/null true 2>/dev/null; then
    # LeakSanitizer cannot run under ptrace.
    export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
    # A read error at every read of the input in turn: never a run that
    # takes the data read before it for the whole input.
    readerrors() {
        local name=$1 file=$2 err=$3 cmd=$4 reads w
        shift 4
        reads=$(cd "$tmp/inputs" && strace -qq -o /dev/stdout -P "$PWD/$file" -e trace=read \
            bash -c "$cmd" 2>/dev/null | grep -c '^read(')
        for ((w = 1; w <= reads; w++)); do
            t "read-error-$name-$w" 1 "$err" \
                "strace -qq -o /dev/null -P \"\$PWD/$file\" -e trace=read -e inject=read:error=EIO:when=$w $cmd" "$@"
        done
    }
    eio='Input/output error'
    # A map of 5,329 rows: a read of 64 KiB ends inside it.
    awk 'BEGIN { print "fine"; print "map"; for (i = 0; i <= 360; i += 5) for (j = 0; j <= 360; j += 5)
        printf "%.1f %.1f %.5f\n", i, j, 3 * cos(i * 0.0349) + 2 * sin(j * 0.0175) }' >"$tmp/inputs/fine.map"
    readerrors gridfuse a.map "gridfuse: a.map: $eio" 'gridfuse -o t.map a.map' t.map=OLD
    readerrors spinfuse a.or "spinfuse: a.or: $eio" 'spinfuse -q -g -0.1 -o t.or a.or a.or' t.or=OLD
    readerrors basinmeter a.map "basinmeter: a.map: $eio" 'basinmeter --csv a.map 1'
    readerrors gridpop grid.tab "gridpop: grid.tab: $eio" 'gridpop grid.tab o.pop >/dev/null' o.pop=OLD
    readerrors torsionpop prof.tor "torsionpop: prof.tor: $eio" 'torsionpop prof.tor o.pop >/dev/null' o.pop=OLD
    readerrors mapbasins fine.map "mapbasins: fine.map: $eio" 'mapbasins -c c.map fine.map' c.map=OLD
    readerrors mapplot fine.map "mapplot: fine.map: $eio" 'mapplot fine.map plot.svg' plot.svg=OLD
    # In a dialogue a further map that fails ends the list, and nothing is
    # written; answers that fail end the run.
    printf 'a.map\nfine.map\nt.map\n' >"$tmp/inputs/further.answers"
    t read-error-further-map-dialogue 1 $'gridfuse: fine.map: Input/output error\ngridfuse: t.map: not written, fine.map could not be read' \
        'strace -qq -o /dev/null -P "$PWD/fine.map" -e trace=read -e inject=read:error=EIO:when=1 gridfuse <further.answers >/dev/null'
    printf 'MINIMUM: PHI= -80.00\n     phi       psi\n' >"$tmp/inputs/empty.map"
    printf 'empty.map\na.map\nt.map\n' >"$tmp/inputs/empty.answers"
    t read-error-header-after-empty-first-map 1 $'gridfuse: empty.map: no data points read\ngridfuse: a.map: Input/output error\ngridfuse: t.map: not written, a.map could not be read' \
        'strace -qq -o /dev/null -P "$PWD/a.map" -e trace=read -e inject=read:error=EIO:when=1 gridfuse <empty.answers >/dev/null' t.map=OLD
    t read-error-answers 1 'gridfuse: standard input: Input/output error' \
        'strace -qq -o /dev/null -P "$PWD/gridfuse.answers" -e trace=read -e inject=read:error=EIO gridfuse <gridfuse.answers >/dev/null' t.map=OLD

    # A signal at any moment of the write, and before the handlers are in
    # place, leaves the old file and no temporary one; the caller sees the
    # program die of it. The sanitizers' handlers of faults would stand in
    # for the default action, which is what the program finds otherwise.
    for sig in HUP INT QUIT PIPE ALRM TERM USR1 USR2 IO PWR STKFLT XCPU VTALRM PROF RTMIN RTMAX \
        ABRT SEGV BUS SYS TRAP ILL FPE; do
        num=$(kill -l "$sig" 2>/dev/null || echo 34)
        [ "$sig" = RTMIN ] && num=$(kill -l SIGRTMIN)
        [ "$sig" = RTMAX ] && num=$(kill -l SIGRTMAX)
        for call in write fchmod; do
            t "signal-$sig-at-$call" $((128 + num)) '' \
                "ulimit -c 0; export ASAN_OPTIONS=\$ASAN_OPTIONS:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0:handle_sigill=0
                 strace -qq -o /dev/null -e trace=$call -e inject=$call:signal=$num:when=1 gridfuse -q -o t.map a.map" t.map=OLD
        done
    done

    # A new file is made by its name only by the rename: a signal at any
    # file the run opens before it leaves no file of that name. Nothing
    # opens the name itself.
    opens=$(cd "$tmp/inputs" && strace -qq -o /dev/stdout -e trace=openat,rename samplemap -o n.map s.colvar |
        awk '/^rename\(/ { done = 1 } !done && /^openat\(/ { n++ } END { print n + 0 }')
    rm -f "$tmp/inputs/n.map"
    for ((w = 1; w <= opens; w++)); do
        t "new-target-signal-at-open-$w" 143 '' \
            "strace -qq -o /dev/null -e trace=openat -e inject=openat:signal=TERM:when=$w samplemap -o n.map s.colvar" n.map=-
    done
    t new-target-name-not-opened 0 '' \
        'strace -qq -o /dev/null -P n.map -e trace=openat -e inject=openat:signal=TERM:when=1 samplemap -o n.map s.colvar' \
        n.map=samplemap.map
    # A run killed while another completes the same new file leaves that
    # file: the first run renames it into place late, the second starts
    # before that, removes files late and is killed in place of its rename
    # (it once removed the first one's file, which its probe had replaced).
    t new-target-killed-beside-complete 0 '' \
        'strace -qq -o /dev/null -e trace=rename -e inject=rename:delay_enter=1000000 samplemap -o n.map s.colvar &
         first=$!; sleep 0.3
         { strace -qq -o /dev/null -e trace=unlink,unlinkat,rename -e inject=unlink,unlinkat:delay_enter=1500000 \
             -e inject=rename:error=EIO:signal=TERM samplemap -o n.map s.colvar 2>&3; } 3>&2 2>/dev/null
         [ $? = 143 ] || exit 3; wait $first || exit 4' n.map=samplemap.map
    # A mode that cannot be kept fails the write.
    t fchmod-fails 1 $'Can\'t open t.map for writing\ngridfuse: t.map: the permission bits cannot be kept: Operation not permitted' \
        'strace -qq -o /dev/null -e trace=fchmod -e inject=fchmod:error=EPERM gridfuse -q -o t.map a.map' t.map=OLD
else
    echo "skip read errors, signals and failed calls (no strace here)"
fi

# As a plain user: a writable file in a folder the user cannot write is not
# rewritten in place, and a replaced file keeps its group though not its
# owner.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
    chmod 755 "$tmp"
    asuser='setpriv --reuid=65534 --regid=65534 --groups=100 --inh-caps=-all'
    t unwritable-folder 1 $'Can\'t open ro/t.map for writing\ngridfuse: ro/t.map: no temporary file can be made beside it: Permission denied' \
        "mkdir ro && echo OLD >ro/t.map && chown 65534 ro/t.map && chmod 755 . ro &&
         ulimit -f 4 && $asuser gridfuse -q -o ro/t.map a.map; s=\$?; test \"\$(cat ro/t.map)\" = OLD || exit 9; exit \$s" 'ro=*'
    t group-kept 0 '' \
        "mkdir rw && chmod 777 rw && echo OLD >rw/t.map && chown 0:100 rw/t.map && chmod 664 rw/t.map &&
         chmod 755 . && $asuser gridfuse -q -o rw/t.map a.map &&
         test \"\$(stat -c '%u %g %a' rw/t.map)\" = '65534 100 664' && cmp -s rw/t.map ../ref/gridfuse.map" 'rw=*'
else
    echo "skip plain-user cases (not root, or no setpriv)"
fi

exit $fail
