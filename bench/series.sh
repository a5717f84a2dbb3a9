# series N: N samples "time phi psi" in radians with six decimals under a
# "#! FIELDS" line, a walk over three basins as an unbiased run samples
# them, on standard output. Sourced by the samplemap benches.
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
