#!/usr/bin/env python3
"""The same job as the CSV expansion, done with pandas: read every CSV file,
put the rows in time order and give each grid row the latest row at or before
its time (merge_asof, direction backward).  Prints the number of grid rows."""
import glob
import sys

import pandas as pd

folder, start, interval, rows = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
frames = []
for name in sorted(glob.glob(folder + "/*.csv")):
    df = pd.read_csv(name)
    df.insert(0, "When", pd.to_datetime(df.iloc[:, 0] + " " + df.iloc[:, 1], format="%Y-%m-%d %H:%M:%S"))
    frames.append(df.drop(columns=df.columns[1:3]))
data = pd.concat(frames).sort_values("When")
grid = pd.DataFrame({"When": pd.date_range(start, periods=rows, freq=f"{interval}s")})
out = pd.merge_asof(grid, data, on="When", direction="backward")
print(len(out), float(out.iloc[-1, 1]))
