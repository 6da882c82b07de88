// Stands in for the module's entry file until the entry exists; defines nothing.
