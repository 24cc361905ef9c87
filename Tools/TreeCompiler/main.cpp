// zul-treec: compiles an object-tree description (XML, see README.md) into the
// compiled form that CCompiledTreeBuilder builds objects from.
//
//   zul-treec <description.xml> <output>

#include "CTreeDescription.h"

#include "Core/CCompiledTreeWriter.h"
#include "Core/CError.h"
#include "Core/CFileWriter.h"

#include <cstdio>

namespace {

// Returns the exit code: 0 without an error. Otherwise it prints the text, removes the output so
// that no partial file stays, and returns 1.
int report(zul::CError* error, const char* output)
{
    zul::CString text;
    if (!zul::CError::extractText(error, text, true))
        return 0;
    std::fputs("zul-treec: ", stderr);
    for (int i = 0; i < text.length(); ++i)
        std::fputc(static_cast<int>(text.at(i) & 0xFF), stderr);
    std::remove(output);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace zul;
    if (argc != 3) {
        std::fprintf(stderr, "usage: zul-treec <description.xml> <output>\n");
        return 2;
    }
    CTreeDescription description;
    std::string message;
    // A description that does not load ends here without going through report, so an output from
    // an earlier run stays in place.
    if (!description.load(argv[1], message)) {
        std::fprintf(stderr, "zul-treec: %s\n", message.c_str());
        return 1;
    }
    CCompiledTreeWriter writer;
    // A null error means success, and each later step runs only then. The tree goes into the
    // writer first, so its errors come up before the output is opened.
    CError* error = description.write(writer);
    CString outputPath;
    outputPath.assignUtf8(argv[2]);
    CFileWriter output;
    if (!error)
        error = output.open(outputPath, 0, false);
    if (!error)
        error = writer.finish(output);
    if (!error)
        error = output.close();
    return report(error, argv[2]);
}
