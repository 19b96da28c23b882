#include "ZOLT/src/io/assimp/internal/ColladaCheck.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <assimp/ParsingUtils.h>
#include <pugixml.hpp>

#include "Utils/CLocaleSpace.h"
#include "ZOLT/src/io/assimp/internal/AsciiText.h"
#include "ZOLT/src/io/assimp/internal/AssimpNumbers.h"
#include "ZOLT/src/io/internal/MappedFile.h"
#include "ZOLT/src/io/internal/WritableCopy.h"

// The rules follow Assimp 5.2.5's COLLADA reader (code/AssetLib/Collada/ColladaParser.cpp and
// ColladaLoader.cpp). Where a file names the same id twice, the check finds what Assimp finds: the reader's
// tables keep the last definition read, so the sources that the loader looks up once the whole file is read
// (animations, skins) are their last definitions, and a mesh's sources, looked up while its primitive lists
// are read, the last definitions before each list.
namespace ai_utils {
namespace {

// The document's nodes in document order, each with its name and the nodes below it, as pugixml links them:
// read from the parser once, so that the check's walks and lookups by name make no call into its library.
constexpr std::uint32_t kNoNode = std::numeric_limits<std::uint32_t>::max();

// Whether two names are the same: names are short, so an inline loop beats a call.
bool SameName(const char* a, const char* b)
{
    for (; *a == *b; ++a, ++b) {
        if (*a == '\0') return true;
    }
    return false;
}

struct TreeNode {
    pugi::xml_node node;
    const char* name;
    const char* value;  // of text, else null
    std::uint32_t parent;
    std::uint32_t next_sibling;
    std::uint32_t end;         // one past the last node below it
    std::uint32_t attributes;  // the first of its attributes; they end where the next node's begin
    pugi::xml_node_type type;
};

struct TreeAttribute {
    const char* name;
    const char* value;
    pugi::xml_attribute attribute;
};

struct Tree {
    std::vector<TreeNode> nodes;
    std::vector<TreeAttribute> attributes;
};

// An attribute of that tree, with the part of pugixml's xml_attribute that the check uses, which it answers
// alike (a missing attribute is empty and reads as 0).
class Attribute {
public:
    Attribute() = default;
    explicit Attribute(const TreeAttribute* own) : own_(own) {}

    explicit operator bool() const { return own_ != nullptr; }
    const char* as_string() const { return own_ != nullptr ? own_->value : ""; }
    int as_int() const
    {
        unsigned int value = 0;
        if (own_ == nullptr || Plain(value)) return static_cast<int>(value);
        return own_->attribute.as_int();
    }
    unsigned int as_uint() const
    {
        unsigned int value = 0;
        if (own_ == nullptr || Plain(value)) return value;
        return own_->attribute.as_uint();
    }

private:
    // A value of nothing but one to nine digits, as nearly all are, which every reading gives as it stands;
    // pugixml reads the others.
    bool Plain(unsigned int& value) const
    {
        const char* text = own_->value;
        std::size_t digits = 0;
        for (; digits < 9 && text[digits] >= '0' && text[digits] <= '9'; ++digits) {
            value = value * 10 + static_cast<unsigned int>(text[digits] - '0');
        }
        return digits > 0 && text[digits] == '\0';
    }

    const TreeAttribute* own_ = nullptr;
};

// A node of that tree, with the part of pugixml's xml_node that the check uses, which it answers alike
// (a null node has no name, attributes, text or relatives).
class Element {
public:
    Element() = default;
    Element(const Tree* tree, std::uint32_t index) : tree_(tree), index_(index) {}

    explicit operator bool() const { return tree_ != nullptr; }
    bool operator!() const { return tree_ == nullptr; }
    bool operator==(Element other) const { return tree_ == other.tree_ && index_ == other.index_; }
    bool operator!=(Element other) const { return !(*this == other); }

    const char* name() const { return tree_ != nullptr ? Own().name : ""; }
    pugi::xml_node_type type() const { return tree_ != nullptr ? Own().type : pugi::node_null; }
    // The node's text: its own for text, else that of its first child that is text (as pugixml's text()).
    struct ElementText {
        const char* value;
        const char* as_string() const { return value; }
    };
    ElementText text() const
    {
        if (tree_ == nullptr) return {""};
        if (Own().value != nullptr) return {Own().value};
        for (std::uint32_t index = Own().end > index_ + 1 ? index_ + 1 : kNoNode; index != kNoNode;
             index = tree_->nodes[index].next_sibling) {
            if (tree_->nodes[index].value != nullptr) return {tree_->nodes[index].value};
        }
        return {""};
    }
    const char* child_value() const { return Node().child_value(); }

    Attribute attribute(const char* name) const
    {
        if (tree_ == nullptr) return Attribute();
        const std::vector<TreeAttribute>& attributes = tree_->attributes;
        const std::uint32_t end = index_ + 1 < tree_->nodes.size() ? tree_->nodes[index_ + 1].attributes
                                                                  : static_cast<std::uint32_t>(attributes.size());
        for (std::uint32_t index = Own().attributes; index < end; ++index) {
            if (SameName(attributes[index].name, name)) return Attribute(&attributes[index]);
        }
        return Attribute();
    }

    Element parent() const { return At(tree_ != nullptr ? Own().parent : kNoNode); }
    Element first_child() const { return At(tree_ != nullptr && Own().end > index_ + 1 ? index_ + 1 : kNoNode); }
    Element next_sibling() const { return At(tree_ != nullptr ? Own().next_sibling : kNoNode); }

    // The first child, or the next sibling, of the name.
    Element child(const char* name) const
    {
        return Named(tree_ != nullptr && Own().end > index_ + 1 ? index_ + 1 : kNoNode, name);
    }
    Element next_sibling(const char* name) const { return Named(tree_ != nullptr ? Own().next_sibling : kNoNode, name); }

    // The nodes below this one lie at [Index() + 1, End()).
    std::uint32_t Index() const { return index_; }
    std::uint32_t End() const { return tree_ != nullptr ? Own().end : 0; }
    Element At(std::uint32_t index) const { return index != kNoNode ? Element(tree_, index) : Element(); }

private:
    const TreeNode& Own() const { return tree_->nodes[index_]; }
    pugi::xml_node Node() const { return tree_ != nullptr ? Own().node : pugi::xml_node(); }
    Element Named(std::uint32_t index, const char* name) const
    {
        for (; index != kNoNode; index = tree_->nodes[index].next_sibling) {
            if (SameName(tree_->nodes[index].name, name)) return Element(tree_, index);
        }
        return {};
    }

    const Tree* tree_ = nullptr;
    std::uint32_t index_ = 0;
};

// Names, ids and references: views of the document's own text, which outlives the check.
using Text = std::string_view;
constexpr std::uint64_t kHuge = std::uint64_t{1} << 62;

// Equality of ids without a call to memcmp: ids are short.
struct SameText {
    bool operator()(Text a, Text b) const
    {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i] != b[i]) return false;
        }
        return true;
    }
};

// Tables by id. (Where a table is walked, its order is that of std::unordered_map with std::hash.)
template <class Value>
using ById = std::unordered_map<Text, Value, std::hash<Text>, SameText>;

// Whether an element's name is `name`, a literal: compared inline up to its terminating NUL, which stops at
// the first letter that differs and never reads past the end of the shorter name.
template <std::size_t N>
bool IsNamed(const char* own, const char (&name)[N])
{
    for (std::size_t i = 0; i < N; ++i) {
        if (own[i] != name[i]) return false;
    }
    return true;
}

template <std::size_t N>
bool Is(Element element, const char (&name)[N])
{
    return IsNamed(element.name(), name);
}

// `<name id="...">` for messages, the id only when there is one.
std::string Describe(Element element)
{
    std::string text = "<" + std::string(element.name()) + ">";
    const char* id = element.attribute("id").as_string();
    if (*id != '\0') text += " \"" + std::string(id).substr(0, 64) + "\"";
    return text;
}

// An id or reference, shortened, for messages.
std::string Shown(Text text)
{
    return std::string(text.substr(0, 64));
}

// The first word at `text`, shortened, for messages.
std::string Quote(const char* text)
{
    std::string word;
    while (*text != '\0' && *text != ' ' && *text != '\n' && word.size() < 24) word += *text++;
    return "\"" + word + "\"";
}

// Visits the elements below `root` in document order, as Assimp's pre-order XmlNodeIterator lists them;
// stops when `visit` returns false.
template <class Visit>
void ForEachBelow(Element root, Visit&& visit)
{
    const std::uint32_t end = root.End();
    for (std::uint32_t index = root.Index() + 1; index < end; ++index) {
        const Element node = root.At(index);
        if (node.type() == pugi::node_element && !visit(node)) return;
    }
}

// Elements whose reading in Assimp collects and walks everything below them (XmlNodeIterator in pre-order),
// including more of these: each element is visited once for every one of them it lies inside.
bool WalksEverythingBelow(const char* name)
{
    switch (name[0]) {
    case 'a': return IsNamed(name, "accessor") || IsNamed(name, "ambient");
    case 'b': return IsNamed(name, "bump");
    case 'c': return IsNamed(name, "controller") || IsNamed(name, "camera");
    case 'd': return IsNamed(name, "diffuse");
    case 'e': return IsNamed(name, "emission");
    case 'l': return IsNamed(name, "light") || IsNamed(name, "lines") || IsNamed(name, "linestrips");
    case 'm': return IsNamed(name, "mesh");
    case 'n': return IsNamed(name, "newparam");
    case 'p': return IsNamed(name, "profile_COMMON") || IsNamed(name, "polylist") || IsNamed(name, "polygons");
    case 'r': return IsNamed(name, "reflective");
    case 's': return IsNamed(name, "source") || IsNamed(name, "specular");
    case 't':
        return IsNamed(name, "technique") || IsNamed(name, "transparent") || IsNamed(name, "triangles") ||
               IsNamed(name, "trifans") || IsNamed(name, "tristrips");
    default: return false;
    }
}

// The steps that place a node.
bool IsTransformStep(const char* name)
{
    return IsNamed(name, "matrix") || IsNamed(name, "translate") || IsNamed(name, "rotate") || IsNamed(name, "scale") ||
           IsNamed(name, "lookat") || IsNamed(name, "skew");
}

// The colours of an effect's technique that may hold a texture.
bool IsColour(const char* name)
{
    return IsNamed(name, "emission") || IsNamed(name, "ambient") || IsNamed(name, "diffuse") || IsNamed(name, "specular") ||
           IsNamed(name, "reflective") || IsNamed(name, "transparent") || IsNamed(name, "bump");
}

// How deep the document's nodes nest, and the element lying inside the most elements that Assimp walks
// whole, with how many.
struct Nesting {
    bool too_deep = false;
    bool too_large = false;  // more nodes or attributes than the tree's indices count
    std::size_t walks = 0;
    std::uint32_t most_walked = kNoNode;
};

// Reads the document into `tree` and measures its nesting on the way: one pass, which ends once a node lies
// deeper than the limit.
Nesting ReadTree(const pugi::xml_document& document, std::size_t length, std::size_t depth_limit, Tree& tree)
{
    Nesting nesting;
    std::vector<TreeNode>& nodes = tree.nodes;
    std::vector<TreeAttribute>& attributes = tree.attributes;
    // Room for what files of many small parts hold (a node and an attribute per 150 bytes or so), so that the
    // tables are seldom moved while they grow; what is not used is never touched.
    const std::size_t expected = std::min<std::size_t>(length / 128, std::size_t{1} << 22);
    nodes.reserve(expected);
    attributes.reserve(expected);
    nodes.push_back({document, "", nullptr, kNoNode, kNoNode, 0, 0, pugi::node_document});
    // The nodes the walk is below, innermost last, each with the last of its children read so far; their
    // count is the depth of the next node.
    struct Open {
        std::uint32_t index;
        std::uint32_t last_child;
    };
    std::vector<Open> open = {{0, kNoNode}};
    std::vector<std::size_t> walker_depths;  // of the open ones, innermost last
    pugi::xml_node node = document.first_child();
    while (node) {
        const std::size_t depth = open.size();
        if (depth > depth_limit) {
            nesting.too_deep = true;
            return nesting;
        }
        if (nodes.size() >= kNoNode) {
            nesting.too_large = true;
            return nesting;
        }
        const auto index = static_cast<std::uint32_t>(nodes.size());
        Open& parent = open.back();
        if (parent.last_child != kNoNode) nodes[parent.last_child].next_sibling = index;
        parent.last_child = index;
        const char* name = node.name();
        const pugi::xml_node_type type = node.type();
        const bool text = type == pugi::node_pcdata || type == pugi::node_cdata;
        nodes.push_back({node, name, text ? node.value() : nullptr, parent.index, kNoNode, index + 1,
                         static_cast<std::uint32_t>(attributes.size()), type});
        if (type == pugi::node_element || type == pugi::node_declaration) {
            for (pugi::xml_attribute attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute()) {
                if (attributes.size() >= kNoNode) {
                    nesting.too_large = true;
                    return nesting;
                }
                attributes.push_back({attribute.name(), attribute.value(), attribute});
            }
        }
        if (type == pugi::node_element) {
            while (!walker_depths.empty() && walker_depths.back() >= depth) walker_depths.pop_back();
            if (walker_depths.size() > nesting.walks) {
                nesting.walks = walker_depths.size();
                nesting.most_walked = index;
            }
            if (WalksEverythingBelow(name)) walker_depths.push_back(depth);
        }
        if (const pugi::xml_node child = node.first_child()) {
            open.push_back({index, kNoNode});
            node = child;
            continue;
        }
        pugi::xml_node next = node.next_sibling();
        while (!next && open.size() > 1) {
            const std::uint32_t closed = open.back().index;
            open.pop_back();
            nodes[closed].end = static_cast<std::uint32_t>(nodes.size());
            next = nodes[closed].node.next_sibling();
        }
        node = next;
    }
    nodes[0].end = static_cast<std::uint32_t>(nodes.size());
    return nesting;
}

// Where an array's entries start once ai_trim has trimmed its text by the C locale's whitespace. Between
// entries the reader steps over what Assimp's SkipSpacesAndLineEnd does: no form feed or vertical tab.
const char* TrimmedStart(const char* text)
{
    while (utils::IsCLocaleSpace(*text)) ++text;
    return text;
}

// Whether only what ai_trim trims (the C locale's whitespace) lies from `c` to the end of the text: where the entries of an array end.
bool AtTrimmedEnd(const char* c)
{
    while (utils::IsCLocaleSpace(*c)) ++c;
    return *c == '\0';
}

enum class Number { READ, NOT_A_NUMBER, MISREAD };

// One number as ReadDataArray reads it, with Assimp's own fast_atoreal_move (',' too starts a fraction).
// Its whole-number reading gives up on digits that overflow and leaves them unread, so that the next entry
// starts on them again: the number is misread. It stops before a digit nowhere else but after "nan", "inf"
// or "infinity".
Number ReadReal(const char*& c, double& out)
{
    const char* const start = c;
    const char* const end = ReadAssimpReal(c, out);
    if (end == nullptr) return Number::NOT_A_NUMBER;
    c = end;
    const bool after_name = c > start && std::strchr("nNfFyY", c[-1]) != nullptr;
    return IsAsciiDigit(*c) && !after_name ? Number::MISREAD : Number::READ;
}

// Steps `c` over a number of the common form (a sign, 1 to 19 digits, a fraction, an exponent of 1 to 19
// digits) exactly as ReadReal would, without working out its value; false, leaving `c`, for any other
// (nan, inf, a leading fraction, digits that may overflow, text that is no number): ReadReal judges those.
bool SkipPlainReal(const char*& c)
{
    const char* p = c;
    if (*p == '-' || *p == '+') ++p;
    const char* digits = p;
    while (IsAsciiDigit(*p)) ++p;
    if (p == digits || p - digits > 19) return false;
    if ((*p == '.' || *p == ',') && IsAsciiDigit(p[1])) {
        for (++p; IsAsciiDigit(*p); ++p) {
        }
    } else if (*p == '.') {
        ++p;
    }
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '-' || *p == '+') ++p;
        digits = p;
        while (IsAsciiDigit(*p)) ++p;
        if (p == digits || p - digits > 19) return false;
    }
    c = p;
    return true;
}

// The entries of an array's text, trimmed as ReadDataArray trims it: `read` takes one from `c` on and gives
// the reason it cannot; then spaces are skipped. `count` is the entries read.
template <class Read>
std::string ReadEntries(Element array, std::size_t& count, Read&& read)
{
    const char* c = TrimmedStart(array.text().as_string());
    count = 0;
    while (!AtTrimmedEnd(c)) {
        std::string problem = read(c);
        if (!problem.empty()) return problem;
        ++count;
        Assimp::SkipSpacesAndLineEnd(&c);
    }
    return {};
}

// The values of a float_array as ReadDataArray reads them, in `values` when it is given.
std::string ReadReals(Element array, std::size_t& count, std::vector<double>* values)
{
    const char* c = TrimmedStart(array.text().as_string());
    count = 0;
    while (true) {
        // Nearly every entry is a number of the common form followed by spaces; only others are read whole.
        if (values == nullptr) {
            std::size_t plain = 0;
            while (SkipPlainReal(c)) {
                ++plain;
                Assimp::SkipSpacesAndLineEnd(&c);
            }
            count += plain;
        }
        if (AtTrimmedEnd(c)) return {};
        const char* start = c;
        double value = 0.0;
        const Number read = ReadReal(c, value);
        if (read == Number::NOT_A_NUMBER) return Describe(array) + " holds " + Quote(start) + ", which is not a number";
        if (read == Number::MISREAD) return Describe(array) + " holds " + Quote(start) + ", more digits than Assimp reads";
        if (values != nullptr) values->push_back(value);
        ++count;
        Assimp::SkipSpacesAndLineEnd(&c);
    }
}

// The names of a Name_array or IDREF_array as ReadDataArray splits them.
std::string CountNames(Element array, std::size_t& count)
{
    return ReadEntries(array, count, [&](const char*& c) {
        const char* start = c;
        while (!Assimp::IsSpaceOrNewLine(*c)) ++c;
        // A form feed ends a name but is never stepped over: Assimp reads empty names from there on.
        if (c == start) return Describe(array) + " separates its names with a form feed";
        return std::string();
    });
}

// How Assimp reads a list of whole numbers: <vcount> and <v> with strtoul10 (digits only, up to 32 bits),
// the indices of a <p> with strtol10 (a sign, negative ones becoming 0, up to 31 bits).
struct WholeNumbers {
    Element list;
    bool signs = false;
    std::uint64_t most = 0;
};

WholeNumbers Counts(Element list)
{
    return {list, false, std::numeric_limits<std::uint32_t>::max()};
}

WholeNumbers Indices(Element list)
{
    return {list, true, static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())};
}

// The list as messages name it.
std::string Where(const WholeNumbers& form)
{
    return form.signs ? "<p> in " + Describe(form.list.parent()) : Describe(form.list);
}

// The numbers of the list, each handed to `take` with its position; false, with the reason in `problem`,
// where a number is not read right or `take` returns false (having set `problem` itself). Any other
// character makes Assimp read a run of zeros, or stops its reading loop for good while the index list grows.
template <class Take>
bool ReadWholeNumbers(const WholeNumbers& form, std::string& problem, Take&& take)
{
    const char* c = form.list.text().as_string();
    Assimp::SkipSpacesAndLineEnd(&c);
    std::uint64_t position = 0;
    while (*c != '\0') {
        if (!IsAsciiDigit(*c) && !(form.signs && (*c == '-' || *c == '+'))) {
            problem = Where(form) + " holds " + Quote(c) + ", which is not " + (form.signs ? "a number" : "a whole number");
            return false;
        }
        const bool negative = *c == '-';
        if (negative || *c == '+') ++c;
        // Up to 19 digits cannot overflow; more are beyond every limit.
        const char* digits = c;
        std::uint64_t value = 0;
        for (; IsAsciiDigit(*c); ++c) value = value * 10 + static_cast<std::uint64_t>(*c - '0');
        if (c - digits > 19) value = kHuge;
        if (value > form.most) {
            problem = Where(form) + " holds " + (form.signs ? "an index" : "a number") + " beyond what Assimp reads";
            return false;
        }
        if (!take(position++, negative ? 0 : value)) return false;
        Assimp::SkipSpacesAndLineEnd(&c);
    }
    return true;
}

// The text after a leading '#', or nothing for any other reference (Assimp throws on those).
bool LocalReference(const char* url, Text& id)
{
    if (url[0] != '#') return false;
    id = url + 1;
    return true;
}

// An array as the data library holds it: its values, and whether they are names.
// One definition of an array: where it stands in the document and what it gives.
struct ArrayDefinition {
    std::uint32_t position;
    std::uint64_t floats;  // 0 for names
    std::uint64_t names;   // 0 for numbers
};

struct ArraySize {
    std::uint64_t floats = kHuge;  // fewest numbers any definition gives (0 for names)
    std::uint64_t names = kHuge;   // fewest names any definition gives (0 for numbers)
    bool defined = false;          // false where only accessors name it
    Element last;                  // the last definition
    std::uint64_t last_floats = 0;  // what the last definition gives
    std::uint64_t last_names = 0;
    std::vector<ArrayDefinition> definitions;  // in document order
};

// An accessor as ReadAccessor stores it.
struct Accessor {
    std::uint64_t count = 0;  // read as int and kept as size_t: a negative count is huge
    std::uint64_t offset = 0;
    std::uint64_t stride = 1;
    std::uint64_t size = 0;        // values per item its params' types promise (float4x4: 16)
    std::uint64_t sub_offset = 0;  // highest of the X/Y/Z/A ... positions the mesh reader reads
    Text array;
    std::uint32_t position = 0;       // of its element in the document
    const ArraySize* data = nullptr;  // the array's entry, which stays where it is while more are added
};

// A source as a reading finds it: its accessor and what the array it reads holds then.
struct SourceSummary {
    bool fits = true;               // whether the accessor stays inside its array
    std::uint64_t items = 0;        // the accessor's count
    std::uint64_t item_size = 0;    // the accessor's size in values
    bool defined = false;           // whether its array is
    std::uint64_t floats = 0;       // of the array
    std::uint64_t values = 0;       // of the array, numbers or names
    Text names;                     // the array, where it holds names
};

// Whether items [0, items) of the accessor, `width` values each, lie inside `values`.
bool Fits(const Accessor& accessor, std::uint64_t items, std::uint64_t width, std::uint64_t values)
{
    if (items == 0) return true;
    if (accessor.stride != 0 && items - 1 > values / accessor.stride) return false;
    return accessor.offset + accessor.stride * (items - 1) + width <= values;
}

// Where a skin's vertex weights stand in the file.
struct VertexWeights {
    Element element;
    std::int64_t count = 0;
    std::uint64_t vcount_entries = 0;
    std::uint64_t weights = 0;  // sum of vcount: the pairs Assimp reads from <v>
    bool has_vcount = false;
    Element v;
    Text weight_source;
};

struct Controller {
    Element element;
    Text id;
    Text mesh_id;
    bool morph = false;
    Text joint_source;
    Text matrix_source;
    VertexWeights weights;
};

struct Input {
    bool kept = false;  // false for a semantic Assimp drops
    bool vertex = false;
    bool color = false;
    bool position = false;
    std::uint64_t offset = 0;
    Text source;
};

// A node as ReadSceneNode stores it.
struct SceneNode {
    Element element;
    Text id;
    Text sid;
    Text name;
    bool scene = false;  // a visual scene
    bool transformed = false;
    std::vector<std::size_t> children;
    std::vector<Text> instances;  // names the <instance_node> elements give
    std::vector<Element> geometry;       // <instance_geometry> and <instance_controller>
};

struct ChannelRecord {
    Text target;
    Text times;              // its time source
    std::uint64_t keys = 0;  // the most any definition of its time source gives
};

struct AnimationRecord {
    std::vector<ChannelRecord> channels;
    std::vector<std::size_t> parts;
};

// The <instance_animation> urls right below a clip library, and the clips read: how many urls each holds.
struct ClipLibrary {
    std::vector<Text> urls;
    std::vector<std::size_t> clips;
};

// Adds a times b to the total, saturating.
void AddWork(std::uint64_t& total, std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t product = (b != 0 && a > kHuge / b) ? kHuge : a * b;
    total = std::min(total + std::min(product, kHuge), kHuge);
}

// Matching one channel against one node costs Assimp about as much as visiting this many nodes in a search.
constexpr std::uint64_t kChannelMatchCost = 5;

// A primitives element as a submesh of Assimp's mesh: the corners its faces have, and its material symbol.
struct Submesh {
    std::uint64_t corners = 0;
    Text material;
};

// What reading one geometry's meshes leaves behind (ReadMesh keeps its per-vertex inputs, and what they
// resolved, across all the geometry's primitive lists).
struct GeometryReading {
    std::vector<Input> per_vertex;
    ById<bool> resolved;        // sources per-vertex inputs have resolved
    std::size_t resolving = 0;  // the per-vertex inputs whose sources are not among them yet, from here
    Text redefined;             // one of them defined again since
    Element with_positions;     // a list whose corners have positions
    Element without_positions;  // a list with corners but none
    std::uint64_t highest_position = 0;
    std::vector<Submesh> submeshes;
};

// What Assimp keeps of the geometries of an id: the highest position index any of them uses, and the
// submeshes of the first.
struct GeometryRecord {
    std::uint64_t highest_position = 0;
    std::vector<Submesh> submeshes;
};

class ColladaChecker {
public:
    // `length`: the file's size in bytes.
    explicit ColladaChecker(std::size_t length) : times_to_count_(length) {}
    std::string Check(Element collada);

private:
    std::string CheckArraysAndSources(Element collada);
    std::string CheckArray(Element array);
    void ReadSource(Element source);
    std::string CheckAccessors();
    std::string CheckImage(Element image);
    std::string CheckMeshes(Element collada);
    std::string CheckGeometry(Element geometry, GeometryReading& reading);
    std::string CheckPrimitives(Element primitives, GeometryReading& reading);
    // The input's source as the reading of the index list `list` finds it.
    std::string CheckInputData(const Input& input, Element where, Element list, std::uint64_t& items);
    std::string CheckControllers(Element collada);
    std::string ReadController(Element element, Controller& controller);
    std::string CheckSkin(const Controller& controller);
    std::string CheckAnimations(Element collada);
    std::string ReadAnimation(Element animation, std::size_t parent);
    void CombineAnimations(std::size_t parent);
    void AddAnimationWork(const std::vector<ChannelRecord>& channels);
    void AddAnimationsWork(std::size_t animation);
    void CollectChannels(std::size_t animation, std::vector<ChannelRecord>& channels) const;
    // The key work of one node's channels, for all its copies.
    std::uint64_t NodeKeyWork(const std::vector<const ChannelRecord*>& channels, std::uint64_t copies);
    // The times of the sources, each time once: the most CreateAnimation steps through.
    std::uint64_t DistinctKeyTimes(const std::vector<Text>& sources);
    std::string CheckEffects(Element collada);
    std::string CheckSceneWork();
    std::size_t AddSceneNode(Element element, bool scene);
    void ReadSceneNodes(Element element, std::size_t index);
    std::string CheckChannel(Element animation, Text target, Text times, Text values);
    std::string CheckAngleKeys(Element animation, const Accessor& times, const Accessor& angles);
    std::string CheckNodes(Element collada);
    const std::vector<double>* ArrayValues(Text id);
    // The source as a reading at `position` in the document finds it, from the last definitions before it;
    // by default as the loader finds it once the whole file is read. Null where Assimp finds no accessor and
    // gives up itself. A summary at a position is valid until the next one.
    const SourceSummary* Summary(Text id, std::uint32_t position = kNoNode);
    // Hands the source's last definition, when the file holds its array, to `visit` with the array's last
    // definition (as the loader finds them), and returns the reason it gives.
    template <class Visit>
    std::string WithLastDefinition(Text source, Visit&& visit) const;

    bool format_1_4_ = false;
    bool format_1_5_ = true;
    ById<ArraySize> arrays_;
    ById<std::vector<double>> parsed_arrays_;
    ById<std::vector<std::uint32_t>> accessors_;  // by source id, into all_accessors_ in document order
    std::vector<Accessor> all_accessors_;  // in the order they were read
    ById<SourceSummary> summaries_;  // as the loader finds them
    SourceSummary summary_at_;
    ById<GeometryRecord> geometries_;      // by geometry id
    ById<std::pair<Text, std::uint64_t>> controller_meshes_;  // mesh id, joints
    // The scene as BuildHierarchy expands it from the root.
    std::vector<SceneNode> scene_nodes_;
    std::size_t root_ = std::numeric_limits<std::size_t>::max();
    std::vector<std::uint64_t> copies_;      // of each node in the expanded scene
    std::vector<std::size_t> built_;         // the nodes in the order their meshes are first built
    std::vector<std::uint64_t> root_order_;  // pre-order position below the root, from 1
    std::uint64_t root_nodes_ = 0;
    ById<std::size_t> first_in_root_;  // by name and id
    std::uint64_t node_lookups_ = 0;  // nodes FindNode visits when CreateAnimation looks up every scene node
    std::uint64_t found_nodes_ = 0;   // scene nodes it finds
    ById<std::uint64_t> found_copies_;  // scene nodes found, by the id found
    std::unordered_map<std::string, std::uint64_t> distinct_key_times_;  // by the time sources, joined
    // Key times read to tell equal ones apart, at most as many as the file has bytes: exporters write each
    // time source for one node, so a file's times are read once; sources shared by many nodes' channels in
    // ever other sets are taken as holding different times beyond that.
    std::uint64_t times_counted_ = 0;
    std::uint64_t times_to_count_ = 0;
    bool node_without_transform_ = false;
    std::vector<Text> transformless_scenes_;
    std::vector<AnimationRecord> animations_;  // [0] holds the library's
    ById<std::size_t> animation_ids_;
    std::vector<ClipLibrary> clip_libraries_;
    std::uint64_t search_work_ = 0;
    std::uint64_t key_work_ = 0;
    std::uint64_t clip_copies_ = 0;
    double angle_subsamples_ = 0.0;
};

template <class Visit>
std::string ColladaChecker::WithLastDefinition(Text source, Visit&& visit) const
{
    const auto found = accessors_.find(source);
    if (found == accessors_.end()) return {};
    const Accessor& accessor = all_accessors_[found->second.back()];
    if (!accessor.data->defined) return {};
    ArraySize last = *accessor.data;
    last.floats = last.last_floats;
    last.names = last.last_names;
    return visit(accessor, last);
}

std::string ColladaChecker::Check(Element collada)
{
    // ReadContents: the version picks how images are read.
    const char* version = collada.attribute("version").as_string();
    if (std::strncmp(version, "1.4", 3) == 0 || std::strncmp(version, "1.3", 3) == 0) format_1_5_ = false;
    format_1_4_ = std::strncmp(version, "1.4", 3) == 0;

    std::string problem = CheckArraysAndSources(collada);
    if (problem.empty()) problem = CheckAccessors();
    if (problem.empty()) problem = CheckNodes(collada);
    if (problem.empty()) problem = CheckMeshes(collada);
    if (problem.empty()) problem = CheckControllers(collada);
    if (problem.empty()) problem = CheckAnimations(collada);
    if (problem.empty()) problem = CheckEffects(collada);
    if (problem.empty()) problem = CheckSceneWork();
    return problem;
}

// Arrays, sources, images and node transforms, wherever they stand.
std::string ColladaChecker::CheckArraysAndSources(Element collada)
{
    std::string problem;
    ForEachBelow(collada, [&](Element element) {
        if (Is(element, "float_array") || Is(element, "Name_array") || Is(element, "IDREF_array")) {
            problem = CheckArray(element);
        } else if (Is(element, "source")) {
            ReadSource(element);
        } else if (Is(element, "image")) {
            problem = CheckImage(element);
        } else if (Is(element, "node") || Is(element, "visual_scene")) {
            // CalculateResultTransform asserts on a skew step.
            if (element.child("skew")) problem = Describe(element) + " has a <skew> step, which Assimp aborts on";
        }
        return problem.empty();
    });
    return problem;
}

// ReadDataArray reads exactly `count` values (none without the attribute) and keeps no more.
std::string ColladaChecker::CheckArray(Element array)
{
    const bool names = !Is(array, "float_array");
    std::size_t held = 0;
    std::string problem = names ? CountNames(array, held) : ReadReals(array, held, nullptr);
    if (!problem.empty()) return problem;
    const Attribute count = array.attribute("count");
    if (!count && held > 0) return Describe(array) + " has no count";
    if (count && count.as_uint() != held) {
        return Describe(array) + " declares " + std::to_string(count.as_uint()) + " values but holds " +
               std::to_string(held);
    }
    const Text id = array.attribute("id").as_string();
    ArraySize& size = arrays_[id];
    size.floats = std::min<std::uint64_t>(size.floats, names ? 0 : held);
    size.names = std::min<std::uint64_t>(size.names, names ? held : 0);
    size.defined = true;
    size.last = array;
    size.last_floats = names ? 0 : held;
    size.last_names = names ? held : 0;
    size.definitions.push_back({array.Index(), size.last_floats, size.last_names});
    return {};
}

// ReadSource and ReadAccessor: the first <accessor> of each <technique_common> below a source, stored
// under the source's id.
void ColladaChecker::ReadSource(Element source)
{
    const Text id = source.attribute("id").as_string();
    ForEachBelow(source, [&](Element technique) {
        if (!Is(technique, "technique_common")) return true;
        const Element element = technique.child("accessor");
        Accessor accessor;
        if (!element || !LocalReference(element.attribute("source").as_string(), accessor.array)) return true;
        accessor.count = static_cast<std::uint64_t>(static_cast<std::size_t>(element.attribute("count").as_int()));
        accessor.offset = element.attribute("offset").as_uint();
        if (const Attribute stride = element.attribute("stride")) accessor.stride = stride.as_uint();
        std::uint64_t params = 0;
        ForEachBelow(element, [&](Element param) {
            if (!Is(param, "param")) return true;
            const Attribute name_attribute = param.attribute("name");
            const Text name = name_attribute.as_string();
            if (name_attribute && name.size() == 1 && std::strchr("XYZRGBASTPUV", name[0]) != nullptr) {
                accessor.sub_offset = std::max(accessor.sub_offset, params);
            }
            if (const Attribute type = param.attribute("type")) accessor.size += IsNamed(type.as_string(), "float4x4") ? 16 : 1;
            ++params;
            return true;
        });
        accessor.data = &arrays_[accessor.array];
        accessor.position = element.Index();
        const auto index = static_cast<std::uint32_t>(all_accessors_.size());
        all_accessors_.push_back(accessor);
        accessors_[id].push_back(index);
        return true;
    });
}

// Whether the accessor stays inside `values`: the mesh reader takes four values at its sub-offsets from
// every item below the count, the animation reader its size in values (ReadFloat asserts).
bool AccessorFits(const Accessor& accessor, std::uint64_t values)
{
    if (!accessor.data->defined) return true;  // Assimp gives up on a missing array itself
    const std::uint64_t width = std::max<std::uint64_t>({accessor.size, accessor.sub_offset + 1, 1});
    return Fits(accessor, accessor.count, width, values);
}

std::string AccessorBeyond(Text source, std::uint64_t values)
{
    return "the accessor of <source> \"" + Shown(source) + "\" reaches beyond the " + std::to_string(values) +
           " values of its array";
}

// Each source as the loader finds it once the file is read: its last accessor in the last definition of its
// array. (Meshes read theirs earlier, see CheckInputData.)
std::string ColladaChecker::CheckAccessors()
{
    const auto values = [](const Accessor& accessor) {
        return std::max(accessor.data->last_floats, accessor.data->last_names);
    };
    const auto fits = [&](const auto& entry) {
        const Accessor& accessor = all_accessors_[entry.second.back()];
        return AccessorFits(accessor, values(accessor));
    };
    // Where one does not fit, the first in the table's order is named.
    const auto beyond = std::find_if_not(accessors_.begin(), accessors_.end(), fits);
    if (beyond == accessors_.end()) return {};
    return AccessorBeyond(beyond->first, values(all_accessors_[beyond->second.back()]));
}

// ReadImage: a file name that decodes to nothing trips UriDecodePath's assertion; an embedded hex image is
// decoded over twice its length.
std::string ColladaChecker::CheckImage(Element image)
{
    const auto empty_path = [](const char* text) { return *text == '\0' || std::strcmp(text, "file://") == 0; };
    for (Element child = image.first_child(); child; child = child.next_sibling()) {
        if (Is(child, "image")) continue;
        if (Is(child, "init_from")) {
            if (format_1_4_ && empty_path(child.text().as_string())) {
                return Describe(image) + " has an empty <init_from>, which Assimp aborts on";
            }
            continue;
        }
        if (!format_1_5_) continue;
        if (const Element ref = child.child("ref")) {
            if (empty_path(ref.text().as_string())) return Describe(image) + " has an empty <ref>, which Assimp aborts on";
        } else if (const Element hex = child.child("hex")) {
            const char* data = hex.text().as_string();
            if (!Assimp::IsSpaceOrNewLine(*data)) {
                return Describe(image) + " embeds a hex image, which Assimp decodes past its end";
            }
        }
    }
    return {};
}

// ReadGeometryLibrary and ReadMesh: sources, <vertices> and primitives below each mesh, in document order.
std::string ColladaChecker::CheckMeshes(Element collada)
{
    for (Element library = collada.child("library_geometries"); library;
         library = library.next_sibling("library_geometries")) {
        for (Element geometry = library.child("geometry"); geometry; geometry = geometry.next_sibling("geometry")) {
            const Text id = geometry.attribute("id").as_string();
            GeometryReading reading;
            std::string problem = CheckGeometry(geometry, reading);
            if (!problem.empty()) return problem;
            const auto [record, first] = geometries_.try_emplace(id);
            record->second.highest_position = std::max(record->second.highest_position, reading.highest_position);
            // Assimp reads only the first geometry of an id.
            if (first) record->second.submeshes = std::move(reading.submeshes);
        }
    }
    return {};
}

Input ReadInput(Element element)
{
    Input input;
    const char* semantic = element.attribute("semantic").as_string();
    input.vertex = IsNamed(semantic, "VERTEX");
    input.color = IsNamed(semantic, "COLOR");
    input.position = IsNamed(semantic, "POSITION");
    input.kept = input.vertex || input.color || input.position || IsNamed(semantic, "TEXCOORD") ||
                 IsNamed(semantic, "NORMAL") || IsNamed(semantic, "BINORMAL") || IsNamed(semantic, "TEXBINORMAL") ||
                 IsNamed(semantic, "TANGENT") || IsNamed(semantic, "TEXTANGENT");
    input.offset = element.attribute("offset").as_uint();
    if (!LocalReference(element.attribute("source").as_string(), input.source)) input.kept = false;
    return input;
}

std::string ColladaChecker::CheckGeometry(Element geometry, GeometryReading& reading)
{
    std::string problem;
    for (Element mesh = geometry.child("mesh"); mesh && problem.empty(); mesh = mesh.next_sibling("mesh")) {
        ForEachBelow(mesh, [&](Element element) {
            if (Is(element, "vertices")) {
                for (Element input = element.child("input"); input; input = input.next_sibling("input")) {
                    const Input read = ReadInput(input);
                    if (read.kept) reading.per_vertex.push_back(read);
                }
            } else if (Is(element, "source")) {
                // ReadAccessor replaces the accessor that per-vertex inputs already point to, without its data.
                if (!reading.resolved.empty() && reading.resolved.count(element.attribute("id").as_string()) > 0) {
                    reading.redefined = element.attribute("id").as_string();
                }
            } else if (Is(element, "triangles") || Is(element, "lines") || Is(element, "linestrips") ||
                       Is(element, "polygons") || Is(element, "polylist") || Is(element, "trifans") ||
                       Is(element, "tristrips")) {
                problem = CheckPrimitives(element, reading);
            }
            return problem.empty();
        });
    }
    if (!problem.empty()) return problem;
    // CreateMesh copies each submesh's positions from where the corners before it end: one position per
    // corner, in every list, or none in any.
    if (reading.with_positions && reading.without_positions) {
        return Describe(reading.without_positions) + " of " + Describe(geometry) +
               " gives its corners no positions while another list of the mesh does";
    }
    return {};
}

const SourceSummary* ColladaChecker::Summary(Text id, std::uint32_t position)
{
    const bool last = position == kNoNode;
    if (last) {
        const auto cached = summaries_.find(id);
        if (cached != summaries_.end()) return &cached->second;
    }
    const auto found = accessors_.find(id);
    if (found == accessors_.end()) return nullptr;  // Assimp gives up on a missing source itself
    // The last definitions before the position, found by halving (both lists are in document order).
    const std::vector<std::uint32_t>& definitions = found->second;
    const auto accessor_at = std::partition_point(definitions.begin(), definitions.end(), [&](std::uint32_t index) {
        return all_accessors_[index].position < position;
    });
    if (accessor_at == definitions.begin()) return nullptr;  // none yet: Assimp gives up itself
    const Accessor& accessor = all_accessors_[*(accessor_at - 1)];
    const std::vector<ArrayDefinition>& arrays = accessor.data->definitions;
    const auto array_at = std::partition_point(arrays.begin(), arrays.end(),
                                               [&](const ArrayDefinition& array) { return array.position < position; });
    SourceSummary& summary = last ? summaries_[id] : summary_at_;
    summary = SourceSummary();
    summary.items = accessor.count;
    summary.item_size = accessor.size;
    if (array_at == arrays.begin()) return &summary;  // no array yet: Assimp gives up itself
    const ArrayDefinition& array = *(array_at - 1);
    summary.defined = true;
    summary.floats = array.floats;
    summary.values = std::max(array.floats, array.names);
    summary.fits = Fits(accessor, accessor.count, std::max<std::uint64_t>({accessor.size, accessor.sub_offset + 1, 1}),
                        summary.values);
    if (array.floats == 0 && accessor.count > 0) summary.names = accessor.array;
    return &summary;
}

// The data an input reads: numbers (the mesh reader takes &mValues[0] of a names array), a colour of at
// most four values (more overrun aiColor4D), and `items` its accessors hold.
std::string ColladaChecker::CheckInputData(const Input& input, Element where, Element list, std::uint64_t& items)
{
    items = kHuge;
    const SourceSummary* summary = Summary(input.source, list.Index());
    if (summary == nullptr) return {};
    items = summary->items;
    if (!summary->fits) return AccessorBeyond(input.source, summary->values);
    if (!summary->names.empty()) {
        return "an <input> of " + Describe(where) + " reads the names of \"" + Shown(summary->names) +
               "\" as numbers";
    }
    if (input.color && summary->item_size > 4) {
        return "the COLOR <input> of " + Describe(where) + " has " + std::to_string(summary->item_size) +
               " values per colour, more than the four Assimp holds";
    }
    return {};
}

// The indices of a <p>, each below the items of its offset's inputs (`limits`: offset and items, sorted by
// offset, one entry per offset, each below `offsets`): their count in `held`, and `highest` raised to the
// highest at the VERTEX offset.
std::string ReadIndexList(Element list, Element primitives, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& limits,
                          std::uint64_t offsets, std::uint64_t vertex_offset, std::uint64_t& held, std::uint64_t& highest)
{
    std::string problem;
    const auto beyond = [&](std::uint64_t index, std::uint64_t items) {
        problem = "<p> of " + Describe(primitives) + " names item " + std::to_string(index) + " of a source with " +
                  std::to_string(items);
        return false;
    };
    std::uint64_t count = 0;
    std::uint64_t top = highest;
    std::uint64_t at = 0;  // the index's offset, counted round instead of divided out
    constexpr std::uint64_t kTable = 64;
    if (offsets <= kTable) {
        // Real files have a few offsets: their limits in a table, looked up once per index.
        std::uint64_t limit_at[kTable];
        std::fill(limit_at, limit_at + offsets, kHuge);
        for (const auto& [offset, items] : limits) limit_at[offset] = items;
        ReadWholeNumbers(Indices(list), problem, [&](std::uint64_t, std::uint64_t index) {
            ++count;
            if (index >= limit_at[at]) return beyond(index, limit_at[at]);
            if (at == vertex_offset) top = std::max(top, index);
            if (++at == offsets) at = 0;
            return true;
        });
    } else {
        std::size_t next_limit = 0;  // the next limit at or after the offset
        ReadWholeNumbers(Indices(list), problem, [&](std::uint64_t, std::uint64_t index) {
            ++count;
            if (at == vertex_offset) top = std::max(top, index);
            if (next_limit < limits.size() && limits[next_limit].first == at) {
                const std::uint64_t items = limits[next_limit++].second;
                if (index >= items) return beyond(index, items);
            }
            if (++at == offsets) {
                at = 0;
                next_limit = 0;
            }
            return true;
        });
    }
    held = count;
    highest = top;
    return problem;
}

// ReadIndexData and ReadPrimitives, for one primitives element.
std::string ColladaChecker::CheckPrimitives(Element primitives, GeometryReading& reading)
{
    const std::vector<Input>& per_vertex = reading.per_vertex;
    std::uint64_t& highest_position = reading.highest_position;
    Submesh submesh;
    submesh.material = primitives.attribute("material").as_string();
    const std::uint64_t count = primitives.attribute("count").as_uint();
    const bool polylist = Is(primitives, "polylist");
    const bool polygons = Is(primitives, "polygons");
    std::vector<Input> per_index;
    bool has_vcount = false;
    std::uint64_t vcount_sum = 0;
    std::uint64_t lists = 0;
    std::string problem;

    ForEachBelow(primitives, [&](Element element) {
        if (Is(element, "input")) {
            const Input input = ReadInput(element);
            if (input.kept) per_index.push_back(input);
        } else if (Is(element, "vcount") && count > 0) {
            has_vcount = true;
            std::uint64_t entries = 0;
            ReadWholeNumbers(Counts(element), problem, [&](std::uint64_t, std::uint64_t value) {
                if (entries++ < count) vcount_sum += value;
                return true;
            });
            if (problem.empty() && entries != count) {
                problem = "<vcount> of " + Describe(primitives) + " holds " + std::to_string(entries) +
                          " polygon sizes for its count of " + std::to_string(count);
            }
        } else if (Is(element, "p")) {
            ++lists;
            if (!reading.redefined.empty() && count > 0) {
                problem = "<source> \"" + Shown(reading.redefined) + "\" is defined again after a primitive list read it, before " +
                          Describe(primitives);
                return false;
            }
            // Those read before an earlier list are there already.
            for (; reading.resolving < per_vertex.size(); ++reading.resolving) {
                const Input& input = per_vertex[reading.resolving];
                if (!input.vertex) reading.resolved[input.source] = true;
            }
            if (count == 0) {
                // Assimp reads no indices then, and strips of no vertices count their triangles from -2.
                if (Is(primitives, "tristrips") || Is(primitives, "linestrips")) {
                    problem = Describe(primitives) + " has no count, so Assimp reads its strips as endless";
                }
                return problem.empty();
            }
            std::uint64_t offsets = 1;
            std::uint64_t vertex_offset = kHuge;
            for (const Input& input : per_index) {
                offsets = std::max(offsets, input.offset + 1);
                if (input.vertex) vertex_offset = input.offset;
            }
            if (vertex_offset == kHuge) {
                problem = Describe(primitives) + " has no VERTEX input, so Assimp indexes before its index list";
                return false;
            }
            if (polylist && !has_vcount) {
                problem = Describe(primitives) + " has no <vcount> before its <p>";
                return false;
            }
            // The items each offset may name: the fewest of the inputs at that offset, sorted by offset (a
            // few entries, searched once per index).
            // Items behind the VERTEX index: the fewest any per-vertex input's accessor holds.
            std::uint64_t vertex_items = kHuge;
            for (const Input& input : per_vertex) {
                if (input.vertex) continue;
                std::uint64_t items = kHuge;
                problem = CheckInputData(input, primitives, element, items);
                if (!problem.empty()) return false;
                vertex_items = std::min(vertex_items, items);
            }
            std::vector<std::pair<std::uint64_t, std::uint64_t>> limits{{vertex_offset, vertex_items}};
            for (const Input& input : per_index) {
                if (input.vertex) continue;
                std::uint64_t items = kHuge;
                problem = CheckInputData(input, primitives, element, items);
                if (!problem.empty()) return false;
                limits.emplace_back(input.offset, items);
            }
            std::sort(limits.begin(), limits.end());
            // Of equal offsets the first sorted has the fewest items.
            limits.erase(std::unique(limits.begin(), limits.end(),
                                     [](const auto& a, const auto& b) { return a.first == b.first; }),
                         limits.end());
            std::uint64_t held = 0;
            problem = ReadIndexList(element, primitives, limits, offsets, vertex_offset, held, highest_position);
            if (!problem.empty()) return false;
            // The corners this list gives its faces, and the positions each corner gets.
            const std::uint64_t vertices = held / offsets;
            std::uint64_t made = vertices;
            if (Is(primitives, "tristrips") || Is(primitives, "linestrips")) {
                // Assimp counts a strip's primitives as its vertices less 2 (less 1 for lines).
                const std::uint64_t fewer = Is(primitives, "tristrips") ? 2 : 1;
                if (vertices < fewer) {
                    problem = "<p> of " + Describe(primitives) + " holds " + std::to_string(vertices) +
                              " vertices, so Assimp reads its strip as endless";
                    return false;
                }
                made = (vertices - fewer) * (fewer + 1);
            }
            submesh.corners += made;
            std::uint64_t positions = 0;
            for (const std::vector<Input>* inputs : {&per_vertex, static_cast<const std::vector<Input>*>(&per_index)}) {
                for (const Input& input : *inputs) positions += input.position ? 1 : 0;
            }
            if (made > 0 && positions > 1) {
                problem = Describe(primitives) + " gives each corner " + std::to_string(positions) +
                          " positions, which Assimp reads one after the other";
                return false;
            }
            if (made > 0) (positions == 1 ? reading.with_positions : reading.without_positions) = primitives;
            std::uint64_t corners = 0;
            if (polylist) corners = vcount_sum;
            if (Is(primitives, "triangles")) corners = 3 * count;
            if (Is(primitives, "lines")) corners = 2 * count;
            if (corners > 0 && !Is(primitives, "lines") && (corners > kHuge / offsets || held != corners * offsets)) {
                problem = "<p> of " + Describe(primitives) + " holds " + std::to_string(held) + " indices where its count needs " +
                          (corners > kHuge / offsets ? std::string("more") : std::to_string(corners * offsets));
            } else if (corners == 0 && held % offsets != 0) {
                problem = "<p> of " + Describe(primitives) + " holds " + std::to_string(held) +
                          " indices, not whole vertices of " + std::to_string(offsets);
            }
        }
        return problem.empty();
    });
    if (!problem.empty()) return problem;

    // ReadIndexData asserts that the primitives read match the count: one <p> per polygon, a single <p>
    // for triangles and polylists.
    const bool asserted = polygons || polylist || Is(primitives, "triangles");
    const std::uint64_t read = polygons ? lists : lists * count;
    if (asserted && read != count) {
        return Describe(primitives) + " declares " + std::to_string(count) + " primitives but its <p> lists hold " +
               std::to_string(read);
    }
    reading.submeshes.push_back(std::move(submesh));
    return {};
}

std::string ColladaChecker::CheckControllers(Element collada)
{
    ById<std::size_t> by_id;
    std::vector<Controller> controllers;
    for (Element library = collada.child("library_controllers"); library;
         library = library.next_sibling("library_controllers")) {
        for (Element element = library.child("controller"); element; element = element.next_sibling("controller")) {
            if (!element.attribute("id")) continue;
            Controller controller;
            std::string problem = ReadController(element, controller);
            if (!problem.empty()) return problem;
            by_id[controller.id] = controllers.size();
            controllers.push_back(std::move(controller));
        }
    }
    // PostProcessControllers follows mesh ids through controllers until one is no controller's id: a
    // loop never ends.
    for (Controller& controller : controllers) {
        if (controller.mesh_id.empty()) continue;
        std::size_t steps = 0;
        for (auto next = by_id.find(controller.mesh_id); next != by_id.end();
             next = by_id.find(controllers[next->second].mesh_id)) {
            if (++steps > controllers.size()) {
                return Describe(controller.element) + " refers to its mesh through a loop of controllers";
            }
            controller.mesh_id = controllers[next->second].mesh_id;
        }
    }
    for (const Controller& controller : controllers) {
        std::string problem = CheckSkin(controller);
        if (!problem.empty()) return problem;
        std::uint64_t joints = 0;
        WithLastDefinition(controller.joint_source, [&](const Accessor&, const ArraySize& array) {
            joints = std::max(joints, array.names);
            return std::string();
        });
        controller_meshes_[controller.id] = {controller.mesh_id, controller.morph ? 0 : joints};
    }
    return {};
}

// ReadController walks every element below the controller.
std::string ColladaChecker::ReadController(Element element, Controller& controller)
{
    controller.element = element;
    controller.id = element.attribute("id").as_string();
    std::string problem;
    int weight_lists = 0;
    ForEachBelow(element, [&](Element child) {
        if (Is(child, "morph")) {
            controller.morph = true;
            controller.mesh_id = child.attribute("source").as_string();
        } else if (Is(child, "skin")) {
            const Text source = child.attribute("source").as_string();
            if (!source.empty()) controller.mesh_id = source.substr(1);
        } else if (Is(child, "joints")) {
            for (Element input = child.child("input"); input; input = input.next_sibling("input")) {
                const char* semantic = input.attribute("semantic").as_string();
                Text source;
                if (!LocalReference(input.attribute("source").as_string(), source)) continue;
                if (std::strcmp(semantic, "JOINT") == 0) controller.joint_source = source;
                if (std::strcmp(semantic, "INV_BIND_MATRIX") == 0) controller.matrix_source = source;
            }
        } else if (Is(child, "vertex_weights")) {
            // A second list resizes the first one's counts and keeps them.
            if (++weight_lists > 1) {
                problem = Describe(element) + " has more than one <vertex_weights>";
                return false;
            }
            VertexWeights& weights = controller.weights;
            weights.element = child;
            weights.count = child.attribute("count").as_int();
            for (Element part = child.first_child(); part && problem.empty(); part = part.next_sibling()) {
                if (Is(part, "input")) {
                    const char* semantic = part.attribute("semantic").as_string();
                    Text source;
                    if (!LocalReference(part.attribute("source").as_string(), source)) continue;
                    if (std::strcmp(semantic, "WEIGHT") == 0) weights.weight_source = source;
                } else if (Is(part, "vcount") && weights.count > 0) {
                    weights.has_vcount = true;
                    weights.vcount_entries = 0;
                    weights.weights = 0;
                    ReadWholeNumbers(Counts(part), problem, [&](std::uint64_t, std::uint64_t value) {
                        if (weights.vcount_entries++ < static_cast<std::uint64_t>(weights.count)) weights.weights += value;
                        return true;
                    });
                } else if (Is(part, "v") && weights.count > 0) {
                    if (!weights.has_vcount) {
                        problem = "<v> of " + Describe(element) + " comes before its <vcount>";
                    }
                    weights.v = part;
                }
            }
            // ReadControllerWeights sizes its counts from the attribute and reads that many from <vcount>.
            if (problem.empty() && weights.count > 0 &&
                weights.vcount_entries != static_cast<std::uint64_t>(weights.count)) {
                problem = "<vertex_weights> of " + Describe(element) + " declares " + std::to_string(weights.count) +
                          " vertices but its <vcount> holds " + std::to_string(weights.vcount_entries);
            }
        } else if (Is(child, "targets")) {
            // The <targets> loop reads the controller's first child instead of its own inputs: only there
            // does Assimp find morph targets, whose meshes it then builds recursively without end when
            // their names match, and a source without text is read past its end.
            const Element first = element.first_child();
            const char* semantic = first.attribute("semantic").as_string();
            if (Is(first, "input") && (std::strcmp(semantic, "MORPH_TARGET") == 0 || std::strcmp(semantic, "MORPH_WEIGHT") == 0)) {
                problem = Describe(element) + " opens with a morph <input>, which Assimp misreads";
            }
        }
        return problem.empty();
    });
    return problem;
}

// CreateMesh: every vertex of the skinned mesh looks up its weights by position index, every pair in <v>
// names a joint (the bone list has one entry per joint name) and a weight, and each joint has twelve
// matrix values read.
std::string ColladaChecker::CheckSkin(const Controller& controller)
{
    const VertexWeights& weights = controller.weights;
    if (controller.morph || !weights.element) return {};
    const std::string where = "<vertex_weights> of " + Describe(controller.element);
    // Without a count (or with one below 1) there are no weight lists at all, and any position is beyond.
    const auto mesh = geometries_.find(controller.mesh_id);
    if (mesh != geometries_.end() &&
        (weights.count <= 0 || mesh->second.highest_position >= static_cast<std::uint64_t>(weights.count))) {
        return where + " has " + std::to_string(std::max<std::int64_t>(weights.count, 0)) + " vertices but its mesh uses position " +
               std::to_string(mesh->second.highest_position);
    }
    std::uint64_t joints = kHuge;
    std::string problem = WithLastDefinition(controller.joint_source, [&](const Accessor& accessor, const ArraySize& array) {
        joints = std::min(joints, array.names);
        if (Fits(accessor, array.names, 1, array.names)) return std::string();
        return "the joint names of " + Describe(controller.element) + " are read beyond their array";
    });
    if (problem.empty() && joints != kHuge && joints > 0) {
        problem = WithLastDefinition(controller.matrix_source, [&](const Accessor& accessor, const ArraySize& array) {
            if (Fits(accessor, joints, 12, array.floats)) return std::string();
            return "the bind matrices of " + Describe(controller.element) + " are fewer than its " +
                   std::to_string(joints) + " joints";
        });
    }
    if (!problem.empty()) return problem;
    // Weights by index: the fewest items any definition of the WEIGHT source holds.
    std::uint64_t weight_items = kHuge;
    WithLastDefinition(weights.weight_source, [&](const Accessor& accessor, const ArraySize& array) {
        if (array.floats == 0) return std::string();  // no values: every weight is 1
        const std::uint64_t values = array.floats;
        const std::uint64_t items =
            values <= accessor.offset ? 0 : (accessor.stride == 0 ? kHuge : (values - accessor.offset - 1) / accessor.stride + 1);
        weight_items = std::min(weight_items, items);
        return std::string();
    });
    if (!weights.v) return {};
    const std::uint64_t needed = 2 * weights.weights;
    std::uint64_t held = 0;
    const bool read = ReadWholeNumbers(Counts(weights.v), problem, [&](std::uint64_t position, std::uint64_t value) {
        ++held;
        if (position >= needed) return true;
        if (position % 2 == 0 && joints != kHuge && value >= joints) {
            problem = where + " names joint " + std::to_string(value) + " of " + std::to_string(joints);
            return false;
        }
        if (position % 2 == 1 && value >= weight_items) {
            problem = where + " names weight " + std::to_string(value) + " of " + std::to_string(weight_items);
            return false;
        }
        return true;
    });
    if (!read) return problem;
    if (held < needed) {
        return where + " has " + std::to_string(held) + " values in <v> where its <vcount> needs " + std::to_string(needed);
    }
    return {};
}

// ReadAnimationLibrary and ReadAnimation (nested animations), then CreateAnimation for each channel. An
// animation with nested animations or with samplers becomes one of its parent's, as Assimp builds them.
std::string ColladaChecker::CheckAnimations(Element collada)
{
    animations_.assign(1, AnimationRecord());
    for (Element library = collada.child("library_animations"); library;
         library = library.next_sibling("library_animations")) {
        for (Element animation = library.child("animation"); animation; animation = animation.next_sibling("animation")) {
            std::string problem = ReadAnimation(animation, 0);
            if (!problem.empty()) return problem;
        }
    }
    // ReadAnimationClipLibrary reads the <instance_animation> elements right below the library, and stores a
    // clip of all read so far for every element from the first of them on.
    for (Element library = collada.child("library_animation_clips"); library;
         library = library.next_sibling("library_animation_clips")) {
        ClipLibrary clips;
        for (Element child = library.first_child(); child; child = child.next_sibling()) {
            if (Is(child, "instance_animation")) {
                Text url;
                if (child.attribute("url") && !LocalReference(child.attribute("url").as_string(), url)) return {};
                clips.urls.push_back(url);
            }
            if (!clips.urls.empty()) clips.clips.push_back(clips.urls.size());
        }
        if (!clips.clips.empty()) clip_libraries_.push_back(std::move(clips));
    }
    return {};
}

std::string ColladaChecker::ReadAnimation(Element animation, std::size_t parent)
{
    std::size_t self = std::numeric_limits<std::size_t>::max();
    const auto join = [&] {
        if (self != std::numeric_limits<std::size_t>::max()) return;
        self = animations_.size();
        animations_.emplace_back();
        animations_[parent].parts.push_back(self);
    };
    struct Sampler {
        Text times, values, target;
    };
    std::vector<Sampler> samplers;
    ById<std::size_t> sampler_index;
    for (Element child = animation.first_child(); child; child = child.next_sibling()) {
        if (Is(child, "animation")) {
            join();
            std::string problem = ReadAnimation(child, self);
            if (!problem.empty()) return problem;
        } else if (Is(child, "sampler") && child.attribute("id")) {
            const auto [entry, fresh] = sampler_index.emplace(child.attribute("id").as_string(), samplers.size());
            if (fresh) samplers.emplace_back();
            Sampler& sampler = samplers[entry->second];
            for (Element input = child.child("input"); input; input = input.next_sibling("input")) {
                Text source;
                if (!LocalReference(input.attribute("source").as_string(), source)) continue;
                const char* semantic = input.attribute("semantic").as_string();
                if (std::strcmp(semantic, "INPUT") == 0) sampler.times = source;
                if (std::strcmp(semantic, "OUTPUT") == 0) sampler.values = source;
            }
        } else if (Is(child, "channel")) {
            Text source = child.attribute("source").as_string();
            if (!source.empty() && source[0] == '#') source = source.substr(1);
            const auto entry = sampler_index.find(source);
            if (entry != sampler_index.end()) samplers[entry->second].target = child.attribute("target").as_string();
        }
    }
    for (const Sampler& sampler : samplers) {
        std::string problem = CheckChannel(animation, sampler.target, sampler.times, sampler.values);
        if (!problem.empty()) return problem;
    }
    if (samplers.empty()) return {};
    join();
    for (const Sampler& sampler : samplers) {
        const SourceSummary* times = Summary(sampler.times);
        animations_[self].channels.push_back(
            {sampler.target, sampler.times, times != nullptr ? std::min(times->items, kHuge) : 0});
    }
    if (animation.attribute("id")) animation_ids_[animation.attribute("id").as_string()] = self;
    return {};
}

// CombineSingleChannelAnimations: parts that each have one channel, all on different targets, become
// channels of their parent.
void ColladaChecker::CombineAnimations(std::size_t parent)
{
    ById<bool> targets;
    bool different = true;
    for (std::size_t part : animations_[parent].parts) {
        CombineAnimations(part);
        const std::vector<ChannelRecord>& channels = animations_[part].channels;
        if (!different || channels.size() != 1 || !targets.emplace(channels.front().target, true).second) different = false;
    }
    if (!different) return;
    for (std::size_t part : animations_[parent].parts) animations_[parent].channels.push_back(animations_[part].channels.front());
    animations_[parent].parts.clear();
}

// CreateAnimation, once per animation with channels: every node of the scene is looked up through the tree
// and matched against every channel. Then, for every copy of a node with channels, it steps through the key
// times of all of them, each time once, and at every step scans each channel from its first key.
void ColladaChecker::AddAnimationWork(const std::vector<ChannelRecord>& channels)
{
    AddWork(search_work_, 1, node_lookups_);
    AddWork(search_work_, kChannelMatchCost * found_nodes_, channels.size());
    // Channels without a transform step match nodes by part of their id: taken as on every node found.
    std::map<Text, std::vector<const ChannelRecord*>> by_node;
    std::vector<const ChannelRecord*> anywhere;
    for (const ChannelRecord& channel : channels) {
        const std::size_t slash = channel.target.find('/');
        if (slash == std::string::npos) {
            anywhere.push_back(&channel);
        } else {
            by_node[channel.target.substr(0, slash)].push_back(&channel);
        }
    }
    for (const auto& [id, node_channels] : by_node) {
        const auto found = found_copies_.find(id);
        if (found != found_copies_.end()) AddWork(key_work_, 1, NodeKeyWork(node_channels, found->second));
    }
    if (!anywhere.empty()) AddWork(key_work_, 1, NodeKeyWork(anywhere, found_nodes_));
}

std::uint64_t ColladaChecker::NodeKeyWork(const std::vector<const ChannelRecord*>& channels, std::uint64_t copies)
{
    std::uint64_t keys = 0;
    // Every time source once: its keys bound the times it adds.
    std::vector<Text> sources;
    std::uint64_t times = 0;
    ById<bool> seen;
    for (const ChannelRecord* channel : channels) {
        keys = std::min(keys + channel->keys, kHuge);
        if (!seen.emplace(channel->times, true).second) continue;
        sources.push_back(channel->times);
        times = std::min(times + channel->keys, kHuge);
    }
    // Sources of equal times (one per channel, as many exporters write split rotations) share their steps.
    if (sources.size() > 1) times = std::min(times, DistinctKeyTimes(sources));
    std::uint64_t work = 0;
    AddWork(work, copies, std::min(times, std::uint64_t{1} << 31) * std::min(keys, std::uint64_t{1} << 31));
    return work;
}

std::uint64_t ColladaChecker::DistinctKeyTimes(const std::vector<Text>& sources)
{
    std::string joined;
    for (const Text source : sources) joined.append(source).push_back('\0');
    const auto known = distinct_key_times_.find(joined);
    if (known != distinct_key_times_.end()) return known->second;
    std::uint64_t& distinct = distinct_key_times_[joined];
    distinct = kHuge;  // where a source's times are not all in the file, Assimp gives up on it itself
    std::vector<double> times;
    std::uint64_t not_numbers = 0;
    for (const Text source : sources) {
        const auto found = accessors_.find(source);
        if (found == accessors_.end()) return distinct;
        const Accessor& accessor = all_accessors_[found->second.back()];
        const std::vector<double>* values = ArrayValues(accessor.array);
        if (values == nullptr) return distinct;
        if (accessor.count == 0) continue;
        const std::uint64_t size = values->size();
        if (accessor.offset >= size) return distinct;
        // With a stride of 0 every key reads the one time.
        const std::uint64_t count = accessor.stride == 0 ? 1 : accessor.count;
        if (accessor.stride != 0 && count - 1 > (size - 1 - accessor.offset) / accessor.stride) return distinct;
        if (count > times_to_count_ - times_counted_) return distinct;
        times_counted_ += count;
        for (std::uint64_t key = 0; key < count; ++key) {
            const std::uint64_t index = accessor.offset + accessor.stride * key;
            // The walk compares times: one that is not a number is taken as a step of its own.
            if (std::isfinite((*values)[index])) {
                times.push_back((*values)[index]);
            } else {
                ++not_numbers;
            }
        }
    }
    // The walk only steps forward, to the next larger time of any channel: each time at most once, whatever
    // order the channels hold them in.
    std::sort(times.begin(), times.end());
    distinct = not_numbers + static_cast<std::uint64_t>(std::unique(times.begin(), times.end()) - times.begin());
    return distinct;
}

void ColladaChecker::AddAnimationsWork(std::size_t animation)
{
    for (std::size_t part : animations_[animation].parts) AddAnimationsWork(part);
    if (!animations_[animation].channels.empty()) AddAnimationWork(animations_[animation].channels);
}

// The channels of an animation and all below it (CollectChannelsRecursively).
void ColladaChecker::CollectChannels(std::size_t animation, std::vector<ChannelRecord>& channels) const
{
    const AnimationRecord& record = animations_[animation];
    channels.insert(channels.end(), record.channels.begin(), record.channels.end());
    for (std::size_t part : record.parts) CollectChannels(part, channels);
}

// ResolveEffects, as FindFilenameForEffectTexture: a texture's name leads through the effect's <newparam>
// references (by sid) to an image id. A loop of references never ends, and a name no image has is stored
// with ".jpg" added, where a name of 1,020 bytes or more leaves Assimp an empty path it aborts on.
std::string ColladaChecker::CheckEffects(Element collada)
{
    ById<bool> images;
    ById<Element> effects;
    ById<bool> used;
    for (Element part = collada.first_child(); part; part = part.next_sibling()) {
        if (Is(part, "library_images")) {
            for (Element image = part.child("image"); image; image = image.next_sibling("image")) {
                if (image.attribute("id")) images[image.attribute("id").as_string()] = true;
            }
        } else if (Is(part, "library_effects")) {
            for (Element effect = part.child("effect"); effect; effect = effect.next_sibling("effect")) {
                effects[effect.attribute("id").as_string()] = effect;
            }
        } else if (Is(part, "library_materials")) {
            for (Element material = part.first_child(); material; material = material.next_sibling()) {
                for (Element instance = material.child("instance_effect"); instance; instance = instance.next_sibling("instance_effect")) {
                    Text url;
                    if (LocalReference(instance.attribute("url").as_string(), url)) used[url] = true;
                }
            }
        }
    }
    for (const auto& [id, effect] : effects) {
        if (used.count(id) == 0) continue;
        ById<Text> params;
        std::vector<const char*> textures;
        for (Element profile = effect.child("profile_COMMON"); profile; profile = profile.next_sibling("profile_COMMON")) {
            ForEachBelow(profile, [&](Element element) {
                if (Is(element, "newparam")) {
                    Text& reference = params[element.attribute("sid").as_string()];
                    reference = Text();
                    ForEachBelow(element, [&](Element part) {
                        if (Is(part, "surface") && part.child("init_from")) reference = part.child("init_from").text().as_string();
                        if (Is(part, "sampler2D")) {
                            reference = Text();
                            if (format_1_5_) LocalReference(part.attribute("url").as_string(), reference);
                        }
                        if (Is(part, "source")) reference = part.child_value();
                        return true;
                    });
                } else if (format_1_4_ && Is(element, "image")) {
                    images[element.attribute("id").as_string()] = true;
                } else if (IsColour(element.name())) {
                    ForEachBelow(element, [&](Element part) {
                        if (Is(part, "texture") && part.attribute("texture")) textures.push_back(part.attribute("texture").as_string());
                        return true;
                    });
                }
                return true;
            });
        }
        for (const char* texture : textures) {
            if (*texture == '\0') continue;  // Assimp adds no texture for an empty name
            Text name = texture;
            std::size_t steps = 0;
            for (auto param = params.find(name); param != params.end(); param = params.find(name)) {
                if (++steps > params.size()) {
                    return "<effect> \"" + Shown(id) + "\" refers to texture \"" + std::string(texture).substr(0, 64) +
                           "\" through a loop of <newparam> references";
                }
                name = param->second;
            }
            if (images.count(name) == 0 && name.size() + 4 >= 1024) {
                return "<effect> \"" + Shown(id) + "\" names a texture of " + std::to_string(name.size()) +
                       " bytes that no image defines, which Assimp aborts on";
            }
        }
    }
    return {};
}

// Work that grows with the product of two counts: meshes copied once per material they are bound to (a copy
// of a submesh for every new mesh, submesh and material), the lookups of instances, bones and animated
// nodes through the node tree, and the scans of animation keys.
std::string ColladaChecker::CheckSceneWork()
{
    if (root_ == std::numeric_limits<std::size_t>::max()) return {};
    // Meshes by number: geometry or controller url, submesh and material.
    struct MeshKey {
        std::uint64_t url, submesh, material;
        bool operator==(const MeshKey& other) const
        {
            return url == other.url && submesh == other.submesh && material == other.material;
        }
    };
    struct MeshKeyHash {
        std::size_t operator()(const MeshKey& key) const
        {
            return std::hash<std::uint64_t>()(key.url * 0x9E3779B97F4A7C15ull ^ key.submesh * 0xC2B2AE3D27D4EB4Full ^ key.material);
        }
    };
    ById<std::uint64_t> numbers;
    const auto number = [&](Text name) { return numbers.emplace(name, numbers.size()).first->second; };
    std::unordered_map<MeshKey, bool, MeshKeyHash> made;
    std::uint64_t copied = 0;
    std::uint64_t meshes = 0;
    for (std::size_t node : built_) {
        for (Element instance : scene_nodes_[node].geometry) {
            Text url;
            if (!LocalReference(instance.attribute("url").as_string(), url)) continue;
            std::map<Text, std::uint64_t> materials;
            for (Element bind = instance.child("bind_material"); bind; bind = bind.next_sibling("bind_material")) {
                const Element technique = bind.child("technique_common");
                for (Element material = technique.child("instance_material"); material; material = material.next_sibling("instance_material")) {
                    const char* target = material.attribute("target").as_string();
                    materials[material.attribute("symbol").as_string()] = number(target[0] == '#' ? target + 1 : target);
                }
            }
            std::uint64_t joints = 0;
            auto geometry = geometries_.find(url);
            if (geometry == geometries_.end()) {
                const auto controller = controller_meshes_.find(url);
                if (controller == controller_meshes_.end()) continue;
                joints = controller->second.second;
                geometry = geometries_.find(controller->second.first);
                if (geometry == geometries_.end()) continue;
            }
            const std::vector<Submesh>& submeshes = geometry->second.submeshes;
            // BuildMeshesForNode looks every submesh up once per copy of the node.
            AddWork(search_work_, copies_[node], submeshes.size());
            if (search_work_ > MAX_COLLADA_SEARCH_WORK) break;
            const std::uint64_t url_number = number(url);
            const std::uint64_t unbound = materials.empty() ? number("") : materials.begin()->second;
            bool reused = false;
            for (std::size_t index = 0; index < submeshes.size(); ++index) {
                const Submesh& submesh = submeshes[index];
                if (submesh.corners == 0) continue;
                const auto bound = materials.find(submesh.material);
                const std::uint64_t material = bound != materials.end() ? bound->second : unbound;
                if (!made.emplace(MeshKey{url_number, index, material}, true).second) {
                    reused = true;
                    continue;
                }
                // BuildMeshesForNode moves on through the submeshes' faces only past those it makes: after a
                // submesh it reuses, the next one it makes is copied from the faces of earlier ones.
                if (reused) {
                    return Describe(scene_nodes_[node].element) + " binds materials to \"" + Shown(url) +
                           "\" so that Assimp reads one of its submeshes from the faces of another";
                }
                ++meshes;
                // The first mesh of a submesh is the file's own; every further one is a copy.
                if (!made.emplace(MeshKey{url_number, index, kHuge}, true).second) copied = std::min(copied + submesh.corners, kHuge);
                // Each bone is looked up through the tree by name and then by sid.
                AddWork(search_work_, 2 * joints, root_nodes_);
            }
        }
    }
    if (copied > MAX_COLLADA_COPIED_CORNERS) {
        return "its material bindings make Assimp copy meshes of " + std::to_string(copied) + " corners in all, more than " +
               std::to_string(MAX_COLLADA_COPIED_CORNERS);
    }
    // CreateMesh goes through every controller for every mesh it makes.
    AddWork(search_work_, meshes, controller_meshes_.size());

    if (clip_libraries_.empty()) {
        CombineAnimations(0);
        AddAnimationsWork(0);
    }
    // Clips take the channels of the animations they name, uncombined; each clip repeats the ones before. Their
    // keys are counted as if all were on every node found, which keeps this walk linear.
    std::unordered_map<std::size_t, std::pair<std::uint64_t, std::uint64_t>> named;  // channels and keys by animation
    for (const ClipLibrary& library : clip_libraries_) {
        std::uint64_t channels = 0;
        std::uint64_t keys = 0;
        std::size_t taken = 0;
        for (std::size_t urls : library.clips) {
            for (; taken < urls; ++taken) {
                const auto animation = animation_ids_.find(library.urls[taken]);
                if (animation == animation_ids_.end()) continue;
                const auto [counts, fresh] = named.emplace(animation->second, std::make_pair(0, 0));
                if (fresh) {
                    std::vector<ChannelRecord> collected;
                    CollectChannels(animation->second, collected);
                    counts->second.first = collected.size();
                    for (const ChannelRecord& channel : collected) counts->second.second = std::min(counts->second.second + channel.keys, kHuge);
                }
                channels = std::min(channels + counts->second.first, kHuge);
                keys = std::min(keys + counts->second.second, kHuge);
            }
            AddWork(search_work_, 1, urls + channels);
            AddWork(clip_copies_, 1, urls + channels);
            if (channels > 0) {
                AddWork(search_work_, 1, node_lookups_);
                AddWork(search_work_, kChannelMatchCost * found_nodes_, channels);
                AddWork(key_work_, found_nodes_, std::min(keys, std::uint64_t{1} << 31) * keys);
            }
        }
    }
    if (clip_copies_ > MAX_COLLADA_CLIP_COPIES) {
        return "its animation clips make Assimp copy " + std::to_string(clip_copies_) +
               " animation names and channels (each clip those of all before it), more than " +
               std::to_string(MAX_COLLADA_CLIP_COPIES);
    }
    if (search_work_ > MAX_COLLADA_SEARCH_WORK) {
        return "its instances, bones and animations make Assimp search its node tree (" + std::to_string(root_nodes_) +
               " nodes) and match channels " + std::to_string(search_work_) + " times, more than " +
               std::to_string(MAX_COLLADA_SEARCH_WORK);
    }
    if (key_work_ > MAX_COLLADA_KEY_WORK) {
        return "its animation keys make Assimp scan " + std::to_string(key_work_) +
               " keys (all of a node's keys once per key time), more than " + std::to_string(MAX_COLLADA_KEY_WORK);
    }
    return {};
}

// CreateAnimation copies each key's values into the targeted transform step: `size` values into a
// buffer of 16 and then into the step's 16 from the targeted element on.
std::string ColladaChecker::CheckChannel(Element animation, Text target, Text times, Text values)
{
    const std::string where = "a channel of " + Describe(animation);
    const SourceSummary* value_summary = Summary(values);
    const SourceSummary* time_summary = Summary(times);
    for (const SourceSummary* summary : {value_summary, time_summary}) {
        if (summary != nullptr && !summary->names.empty()) {
            return where + " reads the names of \"" + Shown(summary->names) + "\" as numbers";
        }
    }
    const std::uint64_t size = value_summary != nullptr ? value_summary->item_size : 0;
    const std::size_t slash = target.find('/');
    if (slash == std::string::npos) {
        // Assimp writes these into the first transform step of every node whose id the target contains,
        // whether the node has one or not.
        bool bare = node_without_transform_ || transformless_scenes_.size() > 64;
        for (const Text id : transformless_scenes_) bare = bare || target.find(id) != std::string::npos;
        if (bare) {
            return where + " targets \"" + Shown(target) + "\" without a transform step, and a node has none";
        }
        // The morph weights are read by the index of every key time.
        if (target.find("morph-weights") != std::string::npos && value_summary != nullptr && time_summary != nullptr &&
            value_summary->defined && time_summary->defined && value_summary->floats < time_summary->floats) {
            return where + " has fewer morph weights than key times";
        }
        return size > 16 ? where + " has " + std::to_string(size) + " values per key, more than a transform holds"
                         : std::string();
    }
    if (target.find('/', slash + 1) != std::string::npos) return {};  // Assimp ignores the channel
    std::size_t element = 0;
    Text step;
    const std::size_t dot = target.find('.');
    if (dot != std::string::npos) {
        if (target.find('.', dot + 1) != std::string::npos) return {};
        step = target.substr(slash + 1, dot - slash - 1);
        const Text part = target.substr(dot + 1);
        if (part == "ANGLE") element = 3;
        if (part == "Y") element = 1;
        if (part == "Z") element = 2;
    } else {
        step = target.substr(slash + 1);
    }
    const std::size_t bracket = target.find('(');
    if (bracket != std::string::npos) {
        step = target.substr(slash + 1, bracket - slash - 1);
        const Text part = target.substr(bracket);
        if (part.size() == 6 && part[0] == '(' && part[2] == ')' && part[3] == '(' && part[5] == ')' &&
            part[1] >= '0' && part[1] <= '3' && part[4] >= '0' && part[4] <= '3') {
            element = static_cast<std::size_t>(part[1] - '0') + 4 * static_cast<std::size_t>(part[4] - '0');
        }
    }
    // A step Assimp does not find but whose name holds "morph-weights" is applied at index SIZE_MAX.
    if (step.find("morph-weights") != std::string::npos) {
        return where + " targets \"" + Shown(target) + "\", which Assimp applies to no transform step";
    }
    if (size > 16 || element + size > 16) {
        return where + " writes " + std::to_string(size) + " values from element " + std::to_string(element) +
               " of a transform step of 16";
    }
    if (element == 3 && value_summary != nullptr && time_summary != nullptr) {
        // Both summaries are there: both sources have accessors.
        return CheckAngleKeys(animation, all_accessors_[accessors_.at(times).back()], all_accessors_[accessors_.at(values).back()]);
    }
    return {};
}

const std::vector<double>* ColladaChecker::ArrayValues(Text id)
{
    const auto cached = parsed_arrays_.find(id);
    if (cached != parsed_arrays_.end()) return &cached->second;
    const auto array = arrays_.find(id);
    if (array == arrays_.end() || !array->second.defined || !Is(array->second.last, "float_array")) return nullptr;
    std::vector<double>& values = parsed_arrays_[id];
    std::size_t count = 0;
    ReadReals(array->second.last, count, &values);
    return &values;
}

// Between two keys whose angles differ by 180 degrees or more, CreateAnimation adds a key every
// 90 degrees; when that step is below the precision of a float time, time stops and keys pile up.
std::string ColladaChecker::CheckAngleKeys(Element animation, const Accessor& times, const Accessor& angles)
{
    const std::vector<double>* time_values = ArrayValues(times.array);
    const std::vector<double>* angle_values = ArrayValues(angles.array);
    if (time_values == nullptr || angle_values == nullptr) return {};
    const std::uint64_t keys = std::min(times.count, angles.count);
    const auto at = [](const std::vector<double>& values, const Accessor& accessor, std::uint64_t key) {
        const std::uint64_t index = accessor.offset + accessor.stride * key;
        return index < values.size() ? values[index] : std::numeric_limits<double>::quiet_NaN();
    };
    for (std::uint64_t key = 1; key < keys; ++key) {
        const double t0 = at(*time_values, times, key - 1);
        const double t1 = at(*time_values, times, key);
        const double jump = std::abs(at(*angle_values, angles, key) - at(*angle_values, angles, key - 1));
        if (!std::isfinite(t0) || !std::isfinite(t1) || !(t1 > t0) || !(jump >= 180.0)) continue;
        angle_subsamples_ += jump / 90.0;
        const double precision = std::max(std::max(std::abs(t0), std::abs(t1)) * 0x1p-23, 0x1p-126);
        if (!(angle_subsamples_ <= MAX_COLLADA_ANGLE_SUBSAMPLES) || (t1 - t0) * 90.0 / jump < 4.0 * precision) {
            std::ostringstream degrees;
            degrees << jump;
            return "a rotation channel of " + Describe(animation) + " turns by " + degrees.str() +
                   " degrees between two keys, more in-between keys than Assimp can make";
        }
    }
    return {};
}

// ReadSceneLibrary, ReadSceneNode and ReadScene: the nodes Assimp builds, in document order, with the library
// of instanceable nodes (visual scenes and the top nodes of <library_nodes>, by id, the last of an id winning)
// and the root: the visual scene <scene> instances.
std::size_t ColladaChecker::AddSceneNode(Element element, bool scene)
{
    SceneNode node;
    node.element = element;
    node.id = element.attribute("id").as_string();
    node.sid = element.attribute("sid").as_string();
    // A visual scene without a name is called "Scene", which instances may name.
    node.name = scene && !element.attribute("name") ? "Scene" : element.attribute("name").as_string();
    node.scene = scene;
    scene_nodes_.push_back(std::move(node));
    return scene_nodes_.size() - 1;
}

void ColladaChecker::ReadSceneNodes(Element element, std::size_t index)
{
    for (Element child = element.first_child(); child; child = child.next_sibling()) {
        const char* name = child.name();
        if (IsNamed(name, "node")) {
            const std::size_t node = AddSceneNode(child, false);
            scene_nodes_[index].children.push_back(node);
            ReadSceneNodes(child, node);
            continue;
        }
        SceneNode& node = scene_nodes_[index];
        if (IsTransformStep(name)) node.transformed = true;
        if (IsNamed(name, "instance_node")) {
            // An url without '#' is skipped; "#" alone names the empty id or name.
            const char* url = child.attribute("url").as_string();
            if (url[0] == '#') node.instances.emplace_back(url + 1);
        } else if (IsNamed(name, "instance_geometry") || IsNamed(name, "instance_controller")) {
            node.geometry.push_back(child);
        }
    }
}

// BuildHierarchy copies every node an <instance_node> names below the instancing node, recursively: a node
// that reaches itself recurses without end, and instances of instances multiply. Each instance is looked up
// in the library, else by name or id through the whole tree below the root (FindNode), once per copy.
std::string ColladaChecker::CheckNodes(Element collada)
{
    ById<std::size_t> library;
    bool rooted = false;
    for (Element part = collada.first_child(); part; part = part.next_sibling()) {
        if (Is(part, "library_visual_scenes")) {
            for (Element scene = part.child("visual_scene"); scene; scene = scene.next_sibling("visual_scene")) {
                const std::size_t index = AddSceneNode(scene, true);
                library[scene_nodes_[index].id] = index;
                ReadSceneNodes(scene, index);
            }
        } else if (Is(part, "library_nodes")) {
            for (Element node = part.child("node"); node; node = node.next_sibling("node")) {
                const std::size_t index = AddSceneNode(node, false);
                library[scene_nodes_[index].id] = index;
                ReadSceneNodes(node, index);
            }
        } else if (Is(part, "scene")) {
            for (Element instance = part.child("instance_visual_scene"); instance;
                 instance = instance.next_sibling("instance_visual_scene")) {
                const char* url = instance.attribute("url").as_string();
                const auto found = url[0] == '#' ? library.find(url + 1) : library.end();
                if (rooted || found == library.end()) return {};  // Assimp throws
                root_ = found->second;
                rooted = true;
            }
        }
    }
    if (!rooted) return {};  // Assimp finds no scene

    // FindNode: the first node below the root, in pre-order, whose name or id matches, and how far it looked.
    root_order_.assign(scene_nodes_.size(), 0);
    std::vector<std::size_t> stack = {root_};
    while (!stack.empty()) {
        const std::size_t node = stack.back();
        stack.pop_back();
        root_order_[node] = ++root_nodes_;
        first_in_root_.emplace(scene_nodes_[node].name, node);
        first_in_root_.emplace(scene_nodes_[node].id, node);
        const std::vector<std::size_t>& children = scene_nodes_[node].children;
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    std::vector<std::vector<std::size_t>> parts(scene_nodes_.size());
    std::vector<std::uint64_t> lookups(scene_nodes_.size(), 0);  // nodes FindNode visits for one copy
    for (std::size_t node = 0; node < scene_nodes_.size(); ++node) {
        parts[node] = scene_nodes_[node].children;
        for (const Text name : scene_nodes_[node].instances) {
            const auto listed = library.find(name);
            if (listed != library.end()) {
                parts[node].push_back(listed->second);
                continue;
            }
            const auto found = first_in_root_.find(name);
            lookups[node] += found != first_in_root_.end() ? root_order_[found->second] : root_nodes_;
            if (found != first_in_root_.end()) parts[node].push_back(found->second);
        }
    }

    // Copies and depth of each node's expanded tree, worked out children first with an explicit stack;
    // the nodes in the order they are finished, which is the order BuildHierarchy first builds their meshes.
    constexpr std::uint8_t kOpen = 1;
    constexpr std::uint8_t kDone = 2;
    std::vector<std::uint8_t> state(scene_nodes_.size(), 0);
    std::vector<std::uint64_t> copies(scene_nodes_.size(), 0);
    std::vector<std::uint64_t> depth(scene_nodes_.size(), 0);
    std::vector<std::size_t> finished;
    const std::uint64_t limit = scene_nodes_.size() + MAX_COLLADA_INSTANCED_NODES;
    stack = {root_};
    while (!stack.empty()) {
        const std::size_t node = stack.back();
        if (state[node] == 0) {
            state[node] = kOpen;
            // Pushed last to first, so that parts are finished in the order BuildHierarchy builds them.
            for (auto part = parts[node].rbegin(); part != parts[node].rend(); ++part) {
                if (state[*part] == kOpen) return Describe(scene_nodes_[*part].element) + " is instanced inside itself";
                if (state[*part] == 0) stack.push_back(*part);
            }
            continue;
        }
        stack.pop_back();
        if (state[node] == kDone) continue;
        std::uint64_t total = 1;
        std::uint64_t deepest = 0;
        for (std::size_t part : parts[node]) {
            total = std::min(total + copies[part], kHuge);
            deepest = std::max(deepest, depth[part]);
        }
        copies[node] = total;
        depth[node] = deepest + 1;
        state[node] = kDone;
        finished.push_back(node);
        if (total > limit) {
            return Describe(scene_nodes_[node].element) + " expands through <instance_node> to more than " +
                   std::to_string(limit) + " nodes";
        }
        if (depth[node] > MAX_COLLADA_NODE_DEPTH) {
            return Describe(scene_nodes_[node].element) + " nests nodes through <instance_node> deeper than " +
                   std::to_string(MAX_COLLADA_NODE_DEPTH) + " levels";
        }
    }

    built_ = finished;
    // How often each node is copied into the scene: parents before their parts.
    copies_.assign(scene_nodes_.size(), 0);
    copies_[root_] = 1;
    for (auto node = finished.rbegin(); node != finished.rend(); ++node) {
        for (std::size_t part : parts[*node]) copies_[part] = std::min(copies_[part] + copies_[*node], kHuge);
    }
    for (std::size_t node : finished) {
        AddWork(search_work_, copies_[node], lookups[node]);
        // CreateAnimation looks every scene node up by the name Assimp gave it: id, else sid, else a
        // generated one that matches nothing.
        const SceneNode& self = scene_nodes_[node];
        if (!self.transformed && self.scene) transformless_scenes_.push_back(self.id);
        if (!self.transformed && !self.scene) node_without_transform_ = true;
        const Text name = !self.id.empty() ? self.id : self.sid;
        const auto found = name.empty() ? first_in_root_.end() : first_in_root_.find(name);
        AddWork(node_lookups_, copies_[node], found != first_in_root_.end() ? root_order_[found->second] : root_nodes_);
        if (found != first_in_root_.end()) {
            found_nodes_ = std::min(found_nodes_ + copies_[node], kHuge);
            std::uint64_t& by_id = found_copies_[scene_nodes_[found->second].id];
            by_id = std::min(by_id + copies_[node], kHuge);
        }
    }
    return {};
}

}  // namespace

std::string CheckCollada(const zolt::io::MappedFile& file)
{
    // As Assimp's XmlParser: the bytes up to the first NUL, read as UTF-8 with parse_full (what load_string
    // does; pugixml needs no NUL after them). Parsed in place on a copy of our own in huge pages: pugixml's
    // copy of a large file meets a page fault per 4 KiB, which cost several times the parse. The document's
    // texts lie in that copy, which outlives it.
    const zolt::io::WritableCopy copy(file);
    if (copy.Data() == nullptr && file.Size() > 0 && file.Data()[0] != '\0') return "it does not fit in memory";
    const std::size_t length = copy.Size();
    pugi::xml_document document;
    if (document.load_buffer_inplace(copy.Data(), length, pugi::parse_full, pugi::encoding_utf8).status !=
        pugi::status_ok) {
        return {};  // Assimp refuses it
    }
    if (!document.child("COLLADA")) return {};
    Tree tree;
    const Nesting nesting = ReadTree(document, length, MAX_COLLADA_NESTING, tree);
    if (nesting.too_deep) {
        return "its elements nest deeper than " + std::to_string(MAX_COLLADA_NESTING) + " levels";
    }
    if (nesting.too_large) return "it does not fit in memory";
    const Element root(&tree, 0);
    // Nested whole-subtree walks cost Assimp (and this check) the elements times the walks above each: real
    // files have a few (a param in an accessor in a source in a mesh); chains of them are refused.
    if (nesting.walks > MAX_COLLADA_NESTED_WALKS) {
        return Describe(root.At(nesting.most_walked)) + " lies inside " + std::to_string(nesting.walks) +
               " elements that Assimp reads through whole, more than " + std::to_string(MAX_COLLADA_NESTED_WALKS);
    }
    const Element collada = root.child("COLLADA");
    return ColladaChecker(length).Check(collada);
}

}  // namespace ai_utils
