#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace zul {

class CCompiledTreeWriter;
class CError;

// An object-tree description read from its XML form, with every use of a
// template already merged into an element of the template's base tag (the
// form in README.md). Writes itself through a CCompiledTreeWriter.
class CTreeDescription {
public:
    struct Element {
        std::string tag;
        std::string name;
        bool isTemplate = false;
        std::string baseTag; // templates only
        std::vector<std::pair<std::string, std::string>> attributes;
        std::vector<Element> children;
        // What the element holds with everything below it: its levels of
        // nesting as readers count them (a template takes two), its elements
        // and the bytes of its texts.
        int levels = 1;
        size_t elements = 1;
        size_t textBytes = 0;
    };

    // Bounds of what a description may become once its templates and
    // defaults are expanded (nesting is bounded as readers bound it): a few
    // doubling templates would otherwise take the build machine's memory.
    static constexpr size_t kMaxElements = 200000;
    static constexpr size_t kMaxTextBytes = 16u << 20;

    // False with a message naming the file and line when the document is not
    // a valid description.
    bool load(const std::string& path, std::string& message);
    CError* write(CCompiledTreeWriter& writer) const;

    const Element& root() const { return m_root; }

private:
    Element m_root;
};

} // namespace zul
