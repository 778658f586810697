# (filled in by the viewer work)
