#include "util/json_parse.h"

#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace ostrel::api {

namespace {

// Builds the ordered document in one pass. The stock builder inserts each member by a search
// of the members before it, which makes a wide object cost the square of its width; here a
// member is appended, and a repeated name (rare) is found through an index built once the
// object grows wide. As with the stock builder, a repeated name keeps its first place and
// takes the last value.
class LinearDocumentBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    bool null() { return place(Json(nullptr)); }
    bool boolean(bool value) { return place(Json(value)); }
    bool number_integer(number_integer_t value) { return place(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return place(Json(value)); }
    bool number_float(number_float_t value, const string_t &) { return place(Json(value)); }
    bool string(string_t &value) { return place(Json(std::move(value))); }
    bool binary(binary_t &value) { return place(Json::binary(std::move(value))); }

    bool start_object(std::size_t)
    {
        open(place(Json::object()));
        return true;
    }
    bool key(string_t &name)
    {
        Open &object = open_.back();
        object.slot = slotOf(object, name);
        object.name = std::move(name);
        return true;
    }
    bool end_object()
    {
        open_.pop_back();
        return true;
    }
    bool start_array(std::size_t)
    {
        open(place(Json::array()));
        return true;
    }
    bool end_array()
    {
        open_.pop_back();
        return true;
    }

    // Every text that is not a readable document is one kind of error, a number past the range
    // ("1e999") included, since readers catch parse_error alone.
    template <typename Exception>
    bool parse_error(std::size_t position, const std::string &, const Exception &error)
    {
        if constexpr (std::is_same_v<Exception, Json::parse_error>)
            throw error;
        else
            throw Json::parse_error::create(101, position, error.what(), nullptr);
    }

    Json take() { return std::move(root_); }

private:
    // Objects up to this width find a repeated name by a plain search.
    static constexpr std::size_t kIndexFrom = 16;
    static constexpr std::size_t kNewMember = std::size_t(-1);

    struct Open {
        Json *value;
        std::string name;                     // of the member whose value comes next
        std::size_t slot = kNewMember;        // where that value goes when the name is taken
        std::unordered_map<std::string, std::size_t> index;  // names to places, once wide
    };

    void open(Json *value) { open_.push_back(Open{value, {}, kNewMember, {}}); }

    // The members as the list they are kept in: the ordered map's own insert and lookup
    // would search every member first.
    using Members = Json::object_t::Container;
    static Members &membersOf(Json &object) { return static_cast<Members &>(object.get_ref<Json::object_t &>()); }

    static std::size_t slotOf(Open &object, const std::string &name)
    {
        Members &members = membersOf(*object.value);
        if (members.size() < kIndexFrom) {
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (members[i].first == name)
                    return i;
            }
            return kNewMember;
        }
        if (object.index.empty()) {
            for (std::size_t i = 0; i < members.size(); ++i)
                object.index.emplace(members[i].first, i);
        }
        const auto [found, added] = object.index.emplace(name, members.size());
        return added ? kNewMember : found->second;
    }

    // Puts a value where the document expects the next one and gives its place.
    Json *place(Json value)
    {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Open &parent = open_.back();
        if (parent.value->is_array()) {
            auto &items = parent.value->get_ref<Json::array_t &>();
            items.push_back(std::move(value));
            return &items.back();
        }
        Members &members = membersOf(*parent.value);
        if (parent.slot != kNewMember) {
            Json &kept = members[parent.slot].second;
            kept = std::move(value);
            return &kept;
        }
        members.emplace_back(std::move(parent.name), std::move(value));
        return &members.back().second;
    }

    Json root_;
    std::vector<Open> open_;
};

}  // namespace

bool jsonNestsDeeperThan(QByteArrayView text, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > maxDepth)
                return true;
            break;
        case ']':
        case '}':
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

Json parseJson(QByteArrayView utf8)
{
    if (jsonNestsDeeperThan(utf8))
        throw Json::parse_error::create(
            101, 0, "the text nests deeper than " + std::to_string(kMaxJsonDepth) + " levels", nullptr);
    LinearDocumentBuilder builder;
    Json::sax_parse(utf8.begin(), utf8.end(), &builder);
    return builder.take();
}

std::optional<Json> parseJsonOrNone(QByteArrayView utf8)
{
    try {
        return parseJson(utf8);
    } catch (const Json::parse_error &) {
        return std::nullopt;
    }
}

}  // namespace ostrel::api
