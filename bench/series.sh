# series N: N samples "time phi psi" in radians with six decimals under a
# "#! FIELDS" line, a walk over three basins as an unbiased run samples
# them, on standard output. Sourced by the samplemap benches, with seriesfolder.
series() {
    awk -v n="$1" 'BEGIN { srand(7); pi = 3.14159265358979; phi = -1.4; psi = 1.2
        print "#! FIELDS time phi psi"
        for (k = 0; k < n; k++) {
            phi += 0.3 * (rand() - 0.5) - 0.02 * sin(phi + 1.4)
            psi += 0.3 * (rand() - 0.5) - 0.02 * sin(psi - 1.2)
            if (phi > pi) phi -= 2 * pi; if (phi <= -pi) phi += 2 * pi
            if (psi > pi) psi -= 2 * pi; if (psi <= -pi) psi += 2 * pi
            printf "%.6f %.6f %.6f\n", 0.002 * k, phi, psi } }'
}

# seriesfolder N: samplemap built in build/release (its folder in $bin), a
# fresh folder $work under $TMPDIR (or /tmp), removed at the exit, holding
# big.colvar of N samples and small.colvar of 10^6.
seriesfolder() {
    cmake --preset release >/dev/null
    cmake --build build/release --target samplemap >/dev/null
    bin=$PWD/build/release
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    series "$1" >"$work/big.colvar"
    series 1000000 >"$work/small.colvar"
    printf 'series of %d samples: %d bytes\n' "$1" "$(stat -c %s "$work/big.colvar")"
}
