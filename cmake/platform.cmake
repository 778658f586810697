# Platform modules, each behind one small header. Each module appends its own block below.
