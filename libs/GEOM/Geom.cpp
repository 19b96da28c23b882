// Placeholder translation unit so the library links before its algorithms arrive.
