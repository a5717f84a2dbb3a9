#!/usr/bin/python3
"""What a user writes instead of samplemap: numpy.loadtxt and
numpy.histogram2d, 10-degree bins centred on multiples of 10, the free
energy -RT ln(P/Pmax) written as the map's rows (empty bins left out).

    samplemap_numpy.py COLVAR OUT"""
import sys

import numpy as np

RT = ((1.38062e-23 * 298.0) * 6.0221e23) / 4185.5
data = np.loadtxt(sys.argv[1], usecols=(1, 2), comments=("#", "@", "&"))
deg = np.degrees(data)
edges = np.arange(-5.0, 360.0, 10.0)
counts, _, _ = np.histogram2d((deg[:, 0] + 5) % 360 - 5, (deg[:, 1] + 5) % 360 - 5,
                              bins=[edges, edges])
with np.errstate(divide="ignore"):
    f = -RT * np.log(counts / counts.max())
with open(sys.argv[2], "w") as out:
    out.write(f"numpy: {len(deg)} samples\nphi psi F at 298 K\n")
    for i in range(37):
        for j in range(37):
            if counts[i % 36, j % 36] > 0:
                out.write(f"{10.0 * i:.1f} {10.0 * j:.1f} {f[i % 36, j % 36] + 0.0:.6f}\n")
