# (filled in by the fetcher work)
