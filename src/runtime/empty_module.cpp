// A module whose sources are still to come.
