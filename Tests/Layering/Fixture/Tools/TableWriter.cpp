// Writes the table's header and source, as the resource embedder does.
static const char kHeader[] = "#pragma once\n#include \"Low/CLow.h\"\n#include <cstdint>\n";
static const char kSource[] = "#include \"%s\"\n";
