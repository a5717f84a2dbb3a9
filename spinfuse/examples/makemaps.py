#!/usr/bin/env python3
"""Writes the two example optical rotation maps, alpha.or and beta.or.

Both cover phi and psi from -180 to 180 degrees in steps of 10 (37 x 37 =
1369 points, psi varying fastest). The energies (kcal/mol) and optical
rotations (degrees) come from smooth periodic surfaces: alpha.or has wells
about (-70, -40) and (60, 40), beta.or about (-120, 130) and (-80, 80), each
on a slope that rises towards phi = 0. Their lowest points lie at (-170, -40)
(0.0800 kcal/mol) and (-160, 120) (-0.1138 kcal/mol).
Column 4 holds the energy above the map's own lowest point, column 5 a
dipole moment in debye; spinfuse reads both and uses neither.

Run it in this folder: python3 makemaps.py
"""
from math import cos, radians, sin


def well(phi, psi, phi0, psi0, depth, width):
    """A periodic well of the given depth centred on (phi0, psi0)."""
    dphi = 1.0 - cos(radians(phi - phi0))
    dpsi = 1.0 - cos(radians(psi - psi0))
    return -depth / (1.0 + width * (dphi + dpsi))


def alpha(phi, psi):
    energy = (4.0 + well(phi, psi, -70, -40, 9.0, 1.5) + well(phi, psi, 60, 40, 5.0, 2.0)
              + 12.0 * (1.0 + cos(radians(phi))) + 2.5 * (1.0 - cos(radians(psi + 40))))
    rot = 180.0 * sin(radians(phi + 30)) * cos(radians(psi / 2.0)) - 40.0 * cos(radians(psi))
    return energy, rot


def beta(phi, psi):
    energy = (3.5 + well(phi, psi, -120, 130, 8.0, 1.2) + well(phi, psi, -80, 80, 4.0, 2.5)
              + 11.0 * (1.0 + cos(radians(phi))) + 3.0 * (1.0 + cos(radians(psi - 130))) / 2.0)
    rot = -150.0 * cos(radians(phi - psi)) + 60.0 * sin(radians(psi))
    return energy, rot


def dipole(phi, psi):
    return 3.2 + 1.1 * cos(radians(phi - psi))


def write(name, surface):
    grid = [(phi, psi) for phi in range(-180, 190, 10) for psi in range(-180, 190, 10)]
    points = [(phi, psi) + surface(phi, psi) for phi, psi in grid]
    lowest = min(p[2] for p in points)
    with open(name, "w") as f:
        for phi, psi, energy, rot in points:
            f.write("%5d %5d %12.4f %10.4f %7.3f %10.2f\n"
                    % (phi, psi, energy, energy - lowest, dipole(phi, psi), rot))
    return lowest


if __name__ == "__main__":
    for name, surface in (("alpha.or", alpha), ("beta.or", beta)):
        print("%s: lowest energy %.4f kcal/mol" % (name, write(name, surface)))
