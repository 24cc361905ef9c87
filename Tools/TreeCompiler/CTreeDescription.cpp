#include "CTreeDescription.h"

#include "Core/CCompiledTreeValidator.h"
#include "Core/CCompiledTreeWriter.h"
#include "Core/CError.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace zul {

namespace {

using Element = CTreeDescription::Element;

const char* const kTemplateTag = "template";
const char* const kDefaultsTag = "defaults";
const char* const kIncludeTag = "include";
const char* const kFragmentTag = "fragment";
// Includes nest no deeper than this; a file that includes itself, at any
// depth, is refused before.
const int kMaxIncludeDepth = 16;
const char* const kTooDeep = "the tree is nested deeper than 256 levels, the most that its readers accept";

using Attributes = std::vector<std::pair<std::string, std::string>>;

// <defaults tags="a:x a:y" attr="value" ...>: attributes that every later
// element of those tags takes when it does not give them itself.
struct Defaults {
    std::set<std::string> tags;
    Attributes attributes;
};

bool isBlank(const char* text)
{
    for (const char* c = text; *c; ++c)
        if (*c != ' ' && *c != '\t' && *c != '\r' && *c != '\n')
            return false;
    return true;
}

// Attributes of a template first, each overridden in place by the user's value
// of the same name; then the user's other attributes in document order.
void mergeAttributes(std::vector<std::pair<std::string, std::string>>& into,
                     const std::vector<std::pair<std::string, std::string>>& own)
{
    for (const auto& attribute : own) {
        bool replaced = false;
        for (auto& inherited : into) {
            if (inherited.first == attribute.first) {
                inherited.second = attribute.second;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            into.push_back(attribute);
    }
}

// Reads the file once and parses that text: the text stays for the line
// numbers of messages. False with the message when either fails.
bool parseFile(const std::string& path, pugi::xml_document& document, std::string& source, std::string& message)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        message = path + ": File was not found";
        return false;
    }
    char piece[4096];
    size_t got = 0;
    while ((got = std::fread(piece, 1, sizeof(piece), file)) > 0)
        source.append(piece, got);
    std::fclose(file);
    const pugi::xml_parse_result parsed = document.load_buffer(source.data(), source.size(), pugi::parse_default);
    if (!parsed)
        message = path + ": " + parsed.description() + " at byte " + std::to_string(parsed.offset);
    return bool(parsed);
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Turns the XML elements into description elements. Templates are visible to
// the elements after them under the same parent and below those.
class CResolver {
public:
    explicit CResolver(const std::string& path) { m_files.push_back({path, std::string()}); }

    bool resolveRoot(const pugi::xml_node& node, Element& root)
    {
        for (const pugi::xml_attribute& attribute : node.attributes()) {
            if (std::string(attribute.name()) == "name")
                return fail(node, "the root element has no name: its tag and name are not stored");
            root.attributes.emplace_back(attribute.name(), attribute.value());
        }
        return resolveChildren(node, root.children);
    }

    const std::string& message() const { return m_message; }

    void setSource(const char* text, size_t size) { m_files.back().source.assign(text, size); }

private:
    bool resolveChildren(const pugi::xml_node& parent, std::vector<Element>& children)
    {
        // Stops before the recursion below can take the stack.
        const pugi::xml_node child =
            parent.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; });
        if (m_depth + 1 > CCompiledTreeValidator::kMaxDepth && child)
            return fail(child, kTooDeep);
        ++m_depth;
        m_scopes.emplace_back();
        m_defaults.emplace_back();
        const bool ok = resolveNodes(parent, children);
        m_defaults.pop_back();
        m_scopes.pop_back();
        --m_depth;
        return ok;
    }

    // The nodes below parent, in the scope of templates and defaults that is
    // open: an include's nodes stand where the include stands.
    bool resolveNodes(const pugi::xml_node& parent, std::vector<Element>& children)
    {
        bool ok = true;
        for (pugi::xml_node node = parent.first_child(); ok && node; node = node.next_sibling()) {
            if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
                if (!isBlank(node.value()))
                    ok = fail(node, "text is not part of a description; use attributes");
                continue;
            }
            if (node.type() != pugi::node_element)
                continue; // comments and processing instructions
            const std::string tag = node.name();
            if (tag == kDefaultsTag) {
                ok = resolveDefaults(node);
                continue;
            }
            if (tag == kIncludeTag) {
                ok = resolveInclude(node, children);
                continue;
            }
            Element element;
            ok = tag == kTemplateTag ? resolveTemplate(node, element) : resolveUse(node, element);
            if (ok)
                children.push_back(std::move(element));
        }
        return ok;
    }

    // <include file="Folder/Part.xml"/>: the elements of that file's
    // <fragment>, as if written here. The path is relative to the including
    // file's folder.
    bool resolveInclude(const pugi::xml_node& node, std::vector<Element>& children)
    {
        const pugi::xml_attribute file = node.attribute("file");
        if (!file || node.first_attribute().next_attribute() || node.first_child())
            return fail(node, "an include has the one attribute file and no content");
        const std::string path = folderOf(m_files.back().path) + file.value();
        if (m_files.size() > kMaxIncludeDepth)
            return fail(node, "includes nest deeper than 16 files");
        for (const SourceFile& open : m_files)
            if (open.path == path)
                return fail(node, "the file includes itself");
        pugi::xml_document document;
        std::string source;
        if (!parseFile(path, document, source, m_message))
            return false;
        m_files.push_back({path, std::move(source)});
        const pugi::xml_node top = document.document_element();
        bool ok = true;
        if (std::string(top.name()) != kFragmentTag || top.first_attribute())
            ok = fail(top, "an included file holds one <fragment> without attributes");
        ok = ok && resolveNodes(top, children);
        m_files.pop_back();
        return ok;
    }

    // Visible, like templates, to the elements after it under the same
    // parent and below those; never part of the tree.
    bool resolveDefaults(const pugi::xml_node& node)
    {
        if (node.first_child())
            return fail(node, "defaults have no content");
        Defaults defaults;
        for (const pugi::xml_attribute& attribute : node.attributes()) {
            const std::string name = attribute.name();
            if (name == "name")
                return fail(node, "defaults have no name");
            if (name != "tags") {
                defaults.attributes.emplace_back(name, attribute.value());
                continue;
            }
            std::istringstream words(attribute.value());
            for (std::string tag; words >> tag;)
                defaults.tags.insert(tag);
        }
        if (defaults.tags.empty())
            return fail(node, "defaults need the tags they apply to");
        m_defaults.back().push_back(std::move(defaults));
        return true;
    }

    // The nearest defaults first (the later of one scope before the earlier),
    // so an inner block overrides an outer one; the element's own values win.
    bool applyDefaults(const pugi::xml_node& node, const std::string& tag, Attributes& attributes)
    {
        for (auto scope = m_defaults.rbegin(); scope != m_defaults.rend(); ++scope)
            for (auto defaults = scope->rbegin(); defaults != scope->rend(); ++defaults) {
                if (!defaults->tags.count(tag))
                    continue;
                for (const auto& attribute : defaults->attributes)
                    if (!hasAttribute(attributes, attribute.first)) {
                        if (!charge(node, 0, attribute.first.size() + attribute.second.size()))
                            return false;
                        attributes.push_back(attribute);
                    }
            }
        return true;
    }

    // Counts what a step adds to the expanded tree before it is made.
    bool charge(const pugi::xml_node& node, size_t elements, size_t textBytes)
    {
        m_elements += elements;
        m_textBytes += textBytes;
        if (m_elements > CTreeDescription::kMaxElements)
            return fail(node, "the tree would hold more than 200000 elements once its templates are expanded");
        if (m_textBytes > CTreeDescription::kMaxTextBytes)
            return fail(node,
                        "the tree would hold more than 16 MiB of text once its templates and defaults are expanded");
        return true;
    }

    bool charge(const pugi::xml_node& node, const Element& copied)
    {
        return charge(node, copied.elements, copied.textBytes);
    }

    // Sums up a finished element, which must fit the readers' nesting where
    // it stands.
    bool finish(const pugi::xml_node& node, Element& element)
    {
        element.levels = 0;
        element.elements = 1;
        element.textBytes = element.tag.size() + element.name.size() + element.baseTag.size();
        for (const auto& attribute : element.attributes)
            element.textBytes += attribute.first.size() + attribute.second.size();
        for (const Element& child : element.children) {
            element.levels = std::max(element.levels, child.levels);
            element.elements += child.elements;
            element.textBytes += child.textBytes;
        }
        element.levels += element.isTemplate ? 2 : 1;
        if (m_depth - 1 + element.levels > CCompiledTreeValidator::kMaxDepth)
            return fail(node, kTooDeep);
        return true;
    }

    static bool hasAttribute(const Attributes& attributes, const std::string& name)
    {
        for (const auto& attribute : attributes)
            if (attribute.first == name)
                return true;
        return false;
    }

    const Element* findTemplate(const std::string& name) const
    {
        for (auto scope = m_scopes.rbegin(); scope != m_scopes.rend(); ++scope) {
            auto found = scope->find(name);
            if (found != scope->end())
                return &found->second;
        }
        return nullptr;
    }

    bool readOwn(const pugi::xml_node& node, Element& element, bool isTemplate)
    {
        size_t textBytes = element.tag.size();
        for (const pugi::xml_attribute& attribute : node.attributes()) {
            const std::string name = attribute.name();
            textBytes += name.size() + std::strlen(attribute.value());
            if (name == "name")
                element.name = attribute.value();
            else if (isTemplate && name == "base")
                element.baseTag = attribute.value();
            else
                element.attributes.emplace_back(name, attribute.value());
        }
        if (!charge(node, 1, textBytes))
            return false;
        // A template's content lies two levels below it, as readers count.
        const int below = isTemplate ? 1 : 0;
        m_depth += below;
        const bool ok = resolveChildren(node, element.children);
        m_depth -= below;
        return ok;
    }

    // An element of a registered tag, or a use of a template: then it becomes
    // an element of the template's base tag holding the template's attributes
    // and children before its own.
    bool resolveUse(const pugi::xml_node& node, Element& element)
    {
        Element own;
        own.tag = node.name();
        if (!readOwn(node, own, false))
            return false;
        const Element* used = findTemplate(own.tag);
        if (!used) {
            element = std::move(own);
            return applyDefaults(node, element.tag, element.attributes) && finish(node, element);
        }
        if (!charge(node, *used))
            return false;
        element.tag = used->baseTag;
        element.name = own.name;
        element.attributes = used->attributes;
        mergeAttributes(element.attributes, own.attributes);
        element.children = used->children;
        for (Element& child : own.children)
            element.children.push_back(std::move(child));
        return applyDefaults(node, element.tag, element.attributes) && finish(node, element);
    }

    // <template name="..." base="...">: its base may itself be a template seen
    // before, whose content then comes first.
    bool resolveTemplate(const pugi::xml_node& node, Element& element)
    {
        element.isTemplate = true;
        element.tag = kTemplateTag;
        if (!readOwn(node, element, true))
            return false;
        if (element.name.empty() || element.baseTag.empty())
            return fail(node, "a template needs a name and a base");
        if (const Element* base = findTemplate(element.baseTag)) {
            if (!charge(node, *base))
                return false;
            auto attributes = base->attributes;
            mergeAttributes(attributes, element.attributes);
            element.attributes = std::move(attributes);
            std::vector<Element> children = base->children;
            for (Element& child : element.children)
                children.push_back(std::move(child));
            element.children = std::move(children);
            element.baseTag = base->baseTag;
        }
        // Its users take the defaults of where they stand; the run-time
        // form kept in the tree takes those of where it is defined.
        if (!finish(node, element) || !charge(node, element))
            return false;
        m_scopes.back()[element.name] = element;
        return applyDefaults(node, element.baseTag, element.attributes) && finish(node, element);
    }

    bool fail(const pugi::xml_node& node, const char* what)
    {
        m_message = m_files.back().path + ":" + std::to_string(lineOf(node.offset_debug())) + ": " + what;
        return false;
    }

    long lineOf(ptrdiff_t offset) const
    {
        long line = 1;
        const std::string& source = m_files.back().source;
        for (ptrdiff_t i = 0; i < offset && i < static_cast<ptrdiff_t>(source.size()); ++i)
            line += source[static_cast<size_t>(i)] == '\n';
        return line;
    }

    // The file being read, below the files that include it: messages name
    // the file and line of the node at fault.
    struct SourceFile {
        std::string path;
        std::string source;
    };
    std::vector<SourceFile> m_files;
    std::string m_message;
    std::vector<std::map<std::string, Element>> m_scopes;
    std::vector<std::vector<Defaults>> m_defaults;
    // The level of the elements being resolved (the root's children are at 1)
    // and what the expanded tree holds so far, copies made for templates
    // included.
    int m_depth = 0;
    size_t m_elements = 0;
    size_t m_textBytes = 0;
};

CString utf8(const std::string& text)
{
    CString converted;
    converted.assignUtf8(text.c_str(), static_cast<uint32_t>(text.size()));
    return converted;
}

CError* writeElement(CCompiledTreeWriter& writer, const Element& element);

// The element's attributes and children into the node the writer has open.
CError* writeContent(CCompiledTreeWriter& writer, const Element& element)
{
    CError* error = nullptr;
    for (const auto& attribute : element.attributes)
        if (!error)
            error = writer.attribute(utf8(attribute.first), utf8(attribute.second));
    for (const Element& child : element.children)
        if (!error)
            error = writeElement(writer, child);
    return error;
}

CError* writeElement(CCompiledTreeWriter& writer, const Element& element)
{
    CError* error = element.isTemplate ? writer.beginTemplate(utf8(element.name), utf8(element.baseTag))
                                       : writer.beginChild(utf8(element.tag), utf8(element.name));
    if (!error)
        error = writeContent(writer, element);
    if (!error)
        error = writer.end();
    return error;
}

} // namespace

bool CTreeDescription::load(const std::string& path, std::string& message)
{
    pugi::xml_document document;
    std::string source;
    if (!parseFile(path, document, source, message))
        return false;
    CResolver resolver(path);
    resolver.setSource(source.data(), source.size());
    const pugi::xml_node top = document.document_element();
    if (!top) {
        message = path + ": no root element";
        return false;
    }
    m_root = Element();
    if (!resolver.resolveRoot(top, m_root)) {
        message = resolver.message();
        return false;
    }
    return true;
}

CError* CTreeDescription::write(CCompiledTreeWriter& writer) const
{
    return writeContent(writer, m_root);
}

} // namespace zul
