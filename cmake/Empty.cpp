// Stands in as the only source of a library whose areas have none yet.
