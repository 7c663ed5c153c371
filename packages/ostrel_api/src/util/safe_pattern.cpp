/*
 * Tests whether a text contains a match for a regular expression, without backtracking: the work
 * at each text position is bounded by the size of the compiled program. compile() lets Parser turn
 * the pattern into a tree of Node and a table of classes, Compiler flattens the tree into a list
 * of Instruction, and search() runs that list over the text. Nodes and instructions name classes
 * by index, so code and table belong together. Syntax that is not supported raises SyntaxError,
 * which compile() turns into an empty result.
 */
#include "util/safe_pattern.h"

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace ostrel::api {

namespace {

constexpr qsizetype kMaxPatternLength = 1000;
// Bounds the recursion of the parser, which goes one round deeper for each nested group.
constexpr int kMaxDepth = 64;
// Applies to one count; nested counts multiply and are held by kMaxInstructions.
constexpr int kMaxCount = 1000;
// A counted repeat copies its body, so (a{1000}){1000} would ask for a million instructions;
// generation stops at this size instead.
constexpr std::size_t kMaxInstructions = 20000;

// Both ends are included, so a single unit is a range with low equal to high.
struct Range {
    char16_t low;
    char16_t high;
};

// One set of code units: a union of ranges, possibly negated.
struct UnitSet {
    std::vector<Range> ranges;
    bool negated = false;

    bool contains(char16_t unit) const
    {
        bool inside = false;
        for (const Range &range : ranges) {
            if (unit >= range.low && unit <= range.high) {
                inside = true;
                break;
            }
        }
        // Flips the result when negated. With no ranges, a plain set contains nothing and a
        // negated one contains every unit.
        return inside != negated;
    }
};

// A bracket class: any of its sets (each of which may be a negated escape such as \D),
// then the class's own negation.
struct CharClass {
    // Sets keep their own negation because a class can mix both sorts. In [^\D5] the unit 7 is in
    // neither \D nor {5}, so the class's negation accepts it; 5 is in the second set and is
    // refused.
    std::vector<UnitSet> sets;
    bool negated = false;

    bool contains(char16_t unit) const
    {
        bool inside = false;
        for (const UnitSet &set : sets) {
            if (set.contains(unit)) {
                inside = true;
                break;
            }
        }
        return inside != negated;
    }
};

UnitSet digitSet() { return UnitSet{{{u'0', u'9'}}}; }
// ASCII only: an accented letter is not a word unit, which also decides where \b matches.
UnitSet wordSet() { return UnitSet{{{u'0', u'9'}, {u'A', u'Z'}, {u'_', u'_'}, {u'a', u'z'}}}; }
UnitSet spaceSet()
{
    return UnitSet{{{u'\t', u'\r'},
                    {u' ', u' '},
                    {u'\u00a0', u'\u00a0'},
                    {u'\u1680', u'\u1680'},
                    {u'\u2000', u'\u200a'},
                    {u'\u2028', u'\u2029'},
                    {u'\u202f', u'\u202f'},
                    {u'\u205f', u'\u205f'},
                    {u'\u3000', u'\u3000'},
                    {u'\ufeff', u'\ufeff'}}};
}
// Used negated, as the meaning of ".".
UnitSet lineTerminators() { return UnitSet{{{u'\n', u'\n'}, {u'\r', u'\r'}, {u'\u2028', u'\u2029'}}}; }

bool isWordUnit(char16_t unit) { return wordSet().contains(unit); }

// The kind decides which fields count: `unit` for Unit, `classIndex` for Class, `min` and `max`
// for Repeat, which has exactly one child. Concat and Alternation keep their parts in `children`
// in pattern order.
struct Node {
    enum class Kind { Empty, Unit, Class, Begin, End, WordBoundary, NotWordBoundary, Concat, Alternation, Repeat };
    Kind kind = Kind::Empty;
    char16_t unit = 0;
    int classIndex = -1;
    std::vector<std::unique_ptr<Node>> children;
    int min = 0;
    int max = -1;  // -1: no upper bound
};

// Leaves the parser or the compiler and is caught in SafePattern::compile().
class SyntaxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A recursive descent parser: alternation() calls concatenation(), that calls quantified(), that
// calls atom(), and a group leads back to alternation(). All share the cursor `pos_`. The pattern
// is held as a view and the class table by reference, so both must outlive the parser.
class Parser {
public:
    Parser(QStringView pattern, std::vector<CharClass> &classes) : text_(pattern), classes_(classes) {}

    std::unique_ptr<Node> parse()
    {
        auto node = alternation(0);
        // alternation() stops at a ")" without consuming it, so text left over here means a ")"
        // that no group opened.
        if (pos_ != text_.size())
            throw SyntaxError("unbalanced )");
        return node;
    }

private:
    bool atEnd() const { return pos_ >= text_.size(); }
    // Neither peek() nor take() checks the end; callers must test atEnd() first.
    char16_t peek() const { return text_[pos_].unicode(); }
    char16_t take() { return text_[pos_++].unicode(); }

    std::unique_ptr<Node> alternation(int depth)
    {
        // The top level has depth 0 and each group adds one, so 64 nested groups pass and the 65th
        // is refused.
        if (depth > kMaxDepth)
            throw SyntaxError("nested too deeply");
        auto first = concatenation(depth);
        // A lone branch is returned as it is, without an Alternation around it.
        if (atEnd() || peek() != u'|')
            return first;
        auto alt = std::make_unique<Node>();
        alt->kind = Node::Kind::Alternation;
        alt->children.push_back(std::move(first));
        while (!atEnd() && peek() == u'|') {
            ++pos_;
            // A branch may be empty: "a|" yields a Concat without children, which matches the
            // empty text.
            alt->children.push_back(concatenation(depth));
        }
        return alt;
    }

    std::unique_ptr<Node> concatenation(int depth)
    {
        auto concat = std::make_unique<Node>();
        concat->kind = Node::Kind::Concat;
        // The "|" or ")" stays unread for alternation() or the enclosing group to judge.
        while (!atEnd() && peek() != u'|' && peek() != u')')
            concat->children.push_back(quantified(depth));
        return concat;
    }

    std::unique_ptr<Node> quantified(int depth)
    {
        auto atom = this->atom(depth);
        if (atEnd())
            return atom;
        // These defaults are already those of "*"; the other quantifiers change only what differs.
        int min = 0;
        int max = -1;
        const char16_t c = peek();
        if (c == u'*') {
            ++pos_;
        } else if (c == u'+') {
            ++pos_;
            min = 1;
        } else if (c == u'?') {
            ++pos_;
            max = 1;
        } else if (c == u'{') {
            // braces() may have moved the cursor before it fails, as in "a{2,x". Going back lets
            // the next atom read "{" as an ordinary unit.
            const qsizetype start = pos_;
            if (!braces(&min, &max)) {
                pos_ = start;  // a literal "{"
                return atom;
            }
        } else {
            return atom;
        }
        if (!atEnd() && peek() == u'?')
            ++pos_;  // lazy: the same texts match
        // Refuses "^*" and "\b+". A group such as (^)* arrives as a Concat and passes; its empty
        // loop is ended by the `seenAt` test in search().
        if (isAssertion(*atom))
            throw SyntaxError("nothing to repeat");
        auto repeat = std::make_unique<Node>();
        repeat->kind = Node::Kind::Repeat;
        repeat->min = min;
        repeat->max = max;
        repeat->children.push_back(std::move(atom));
        return repeat;
    }

    static bool isAssertion(const Node &node)
    {
        return node.kind == Node::Kind::Begin || node.kind == Node::Kind::End || node.kind == Node::Kind::WordBoundary
               || node.kind == Node::Kind::NotWordBoundary;
    }

    bool number(int *out)
    {
        if (atEnd() || peek() < u'0' || peek() > u'9')
            return false;
        long long value = 0;
        while (!atEnd() && peek() >= u'0' && peek() <= u'9') {
            value = value * 10 + (take() - u'0');
            // Tested after each digit, so a long run of digits cannot overflow `value`.
            if (value > kMaxCount)
                throw SyntaxError("repeat count too large");
        }
        *out = static_cast<int>(value);
        return true;
    }

    // "{n}", "{n,}" or "{n,m}"; false (and nothing consumed that matters) otherwise.
    bool braces(int *min, int *max)
    {
        ++pos_;  // "{"
        // A first number is required, so "{,5}" is no quantifier and is read literally.
        if (!number(min))
            return false;
        *max = *min;
        if (!atEnd() && peek() == u',') {
            ++pos_;
            *max = -1;
            // "{2}" keeps max at 2, "{2,}" leaves it at -1 and "{2,5}" sets it to 5.
            int upper = 0;
            if (number(&upper))
                *max = upper;
        }
        if (atEnd() || peek() != u'}')
            return false;
        ++pos_;
        // An open upper bound is -1 and must skip this comparison.
        if (*max >= 0 && *max < *min)
            throw SyntaxError("numbers out of order in {}");
        return true;
    }

    std::unique_ptr<Node> leaf(Node::Kind kind)
    {
        auto node = std::make_unique<Node>();
        node->kind = kind;
        return node;
    }

    std::unique_ptr<Node> unitNode(char16_t unit)
    {
        auto node = leaf(Node::Kind::Unit);
        node->unit = unit;
        return node;
    }

    std::unique_ptr<Node> classNode(CharClass cls)
    {
        auto node = leaf(Node::Kind::Class);
        // Taken before the push, so it is the place the new class is about to get.
        node->classIndex = static_cast<int>(classes_.size());
        classes_.push_back(std::move(cls));
        return node;
    }

    std::unique_ptr<Node> atom(int depth)
    {
        const char16_t c = take();
        switch (c) {
        case u'^':
            return leaf(Node::Kind::Begin);
        case u'$':
            return leaf(Node::Kind::End);
        case u'.': {
            // The negation sits on the set, so the class around it stays plain.
            UnitSet any = lineTerminators();
            any.negated = true;
            return classNode(CharClass{{any}, false});
        }
        case u'(': {
            // "(?:" is the only accepted form with "?". Plain groups are parsed the same way,
            // since no captures are kept.
            if (!atEnd() && peek() == u'?') {
                ++pos_;
                if (atEnd() || take() != u':')
                    throw SyntaxError("look-arounds and named groups are not evaluated");
            }
            auto inner = alternation(depth + 1);
            if (atEnd() || take() != u')')
                throw SyntaxError("missing )");
            return inner;
        }
        case u')':
            throw SyntaxError("unbalanced )");
        case u'[':
            return classNode(bracket());
        case u'*':
        case u'+':
        case u'?':
            throw SyntaxError("nothing to repeat");
        case u'\\':
            return escape();
        default:
            return unitNode(c);
        }
    }

    // A class escape (\d and friends) as a set, when `c` names one.
    static std::optional<UnitSet> classEscape(char16_t c)
    {
        UnitSet set;
        switch (c) {
        case u'd': case u'D': set = digitSet(); break;
        case u'w': case u'W': set = wordSet(); break;
        case u's': case u'S': set = spaceSet(); break;
        default: return std::nullopt;
        }
        // The upper-case escapes share the set of their lower-case partner, negated.
        set.negated = c == u'D' || c == u'W' || c == u'S';
        return set;
    }

    // Reads exactly `count` digits: "\x41" gives 4 * 16 + 1 = 65, the unit "A". Four digits reach
    // at most 0xFFFF, which still fits a char16_t.
    char16_t hexUnits(int count)
    {
        char16_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (atEnd())
                throw SyntaxError("incomplete escape");
            const char16_t h = take();
            int digit = -1;
            if (h >= u'0' && h <= u'9')
                digit = h - u'0';
            else if (h >= u'a' && h <= u'f')
                digit = h - u'a' + 10;
            else if (h >= u'A' && h <= u'F')
                digit = h - u'A' + 10;
            if (digit < 0)
                throw SyntaxError("bad hexadecimal escape");
            value = static_cast<char16_t>(value * 16 + digit);
        }
        return value;
    }

    // The code unit of a character escape (after "\"), for use in and outside classes.
    char16_t unitEscape(char16_t c)
    {
        switch (c) {
        case u'n': return u'\n';
        case u'r': return u'\r';
        case u't': return u'\t';
        case u'f': return u'\f';
        case u'v': return u'\v';
        // Must come before the refusal of digits below. Only the one digit is taken, so "\05" is a
        // NUL followed by "5".
        case u'0': return u'\0';
        case u'x': return hexUnits(2);
        case u'u': return hexUnits(4);
        default: break;
        }
        if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            throw SyntaxError("escape not evaluated");  // back-references, \c, \p and the like
        return c;  // escaped punctuation stands for itself
    }

    std::unique_ptr<Node> escape()
    {
        if (atEnd())
            throw SyntaxError("\\ at end of pattern");
        const char16_t c = take();
        // Inside brackets classAtom() reads the same escape as a backspace.
        if (c == u'b')
            return leaf(Node::Kind::WordBoundary);
        if (c == u'B')
            return leaf(Node::Kind::NotWordBoundary);
        // Must be tried before unitEscape(), which throws on letters such as "d".
        if (auto set = classEscape(c))
            return classNode(CharClass{{*set}, false});
        return unitNode(unitEscape(c));
    }

    // One member of a bracket class: a unit, or a class escape (returned in `set`).
    char16_t classAtom(std::optional<UnitSet> *set)
    {
        const char16_t c = take();
        if (c != u'\\')
            return c;
        if (atEnd())
            throw SyntaxError("\\ at end of pattern");
        const char16_t e = take();
        if (e == u'b')
            return u'\b';
        if (e == u'-')
            return u'-';
        // The 0 carries no meaning here; the caller looks at `set` first.
        if ((*set = classEscape(e)))
            return 0;
        return unitEscape(e);
    }

    // Starts after the "[". A "]" closes the class even in first place, so "[]" matches no unit
    // and "[^]" matches any one unit.
    CharClass bracket()
    {
        CharClass cls;
        UnitSet units;
        if (!atEnd() && peek() == u'^') {
            ++pos_;
            cls.negated = true;
        }
        while (true) {
            if (atEnd())
                throw SyntaxError("missing ]");
            if (peek() == u']') {
                ++pos_;
                break;
            }
            std::optional<UnitSet> set;
            const char16_t low = classAtom(&set);
            if (set) {
                // No range can start from a class escape: in "[\d-z]" the "-" is read next as a
                // unit of its own.
                cls.sets.push_back(*set);
                continue;
            }
            // A range "a-z", unless the "-" comes last or next to a class escape.
            if (pos_ + 1 < text_.size() && peek() == u'-' && text_[pos_ + 1] != u']') {
                ++pos_;
                std::optional<UnitSet> upperSet;
                const char16_t high = classAtom(&upperSet);
                if (upperSet) {
                    // In "[a-\d]" the "-" cannot form a range, so the class holds "a", "-" and the
                    // digits.
                    units.ranges.push_back({low, low});
                    units.ranges.push_back({u'-', u'-'});
                    cls.sets.push_back(*upperSet);
                    continue;
                }
                if (high < low)
                    throw SyntaxError("range out of order in class");
                units.ranges.push_back({low, high});
                continue;
            }
            units.ranges.push_back({low, low});
        }
        // Single units and ranges share this one set. It may be empty, and then it adds nothing to
        // the union.
        cls.sets.push_back(std::move(units));
        return cls;
    }

    QStringView text_;
    qsizetype pos_ = 0;
    std::vector<CharClass> &classes_;
};

// `x` and `y` are absolute places in the program. Instructions other than Split, Jump and Match
// continue at the next place. The fields are filled by position, so their order matters to push()
// calls.
struct Instruction {
    enum class Op { Unit, Class, Split, Jump, Begin, End, WordBoundary, NotWordBoundary, Match };
    Op op;
    char16_t unit = 0;
    int classIndex = -1;
    std::size_t x = 0;  // Split, Jump
    std::size_t y = 0;  // Split
};

// Appends the code for a node so that a match of it runs on into whatever is appended next. That
// lets Concat simply emit its children one after another.
class Compiler {
public:
    explicit Compiler(std::vector<Instruction> &code) : code_(code) {}

    void generate(const Node &node)
    {
        switch (node.kind) {
        case Node::Kind::Empty:
            break;
        case Node::Kind::Unit:
            push({Instruction::Op::Unit, node.unit});
            break;
        case Node::Kind::Class:
            push({Instruction::Op::Class, 0, node.classIndex});
            break;
        case Node::Kind::Begin:
            push({Instruction::Op::Begin});
            break;
        case Node::Kind::End:
            push({Instruction::Op::End});
            break;
        case Node::Kind::WordBoundary:
            push({Instruction::Op::WordBoundary});
            break;
        case Node::Kind::NotWordBoundary:
            push({Instruction::Op::NotWordBoundary});
            break;
        case Node::Kind::Concat:
            for (const auto &child : node.children)
                generate(*child);
            break;
        case Node::Kind::Alternation:
            alternation(node, 0);
            break;
        case Node::Kind::Repeat:
            repeat(node);
            break;
        }
    }

private:
    std::size_t push(Instruction instruction)
    {
        // Checked on every push, so a repeat that expands too far stops while it is being
        // generated.
        if (code_.size() >= kMaxInstructions)
            throw SyntaxError("pattern too large");
        code_.push_back(instruction);
        return code_.size() - 1;
    }

    // Emits the branches from `from` on. "a|b" becomes 0: Split to 1 or 3, 1: Unit a, 2: Jump to
    // 4, 3: Unit b, with 4 as the place of whatever follows.
    void alternation(const Node &node, std::size_t from)
    {
        if (from + 1 == node.children.size()) {
            generate(*node.children[from]);
            return;
        }
        const std::size_t split = push({Instruction::Op::Split});
        // Targets are filled in through the index, because a reference into the vector would not
        // survive its growth.
        code_[split].x = code_.size();
        generate(*node.children[from]);
        const std::size_t jump = push({Instruction::Op::Jump});
        code_[split].y = code_.size();
        alternation(node, from + 1);
        code_[jump].x = code_.size();
    }

    void repeat(const Node &node)
    {
        const Node &body = *node.children.front();
        // The required rounds are plain copies of the body: "a{2,3}" starts with two Units,
        // followed by one optional round. "a{0}" emits nothing.
        for (int i = 0; i < node.min; ++i)
            generate(body);
        // "a*" becomes 0: Split to 1 or 3, 1: Unit a, 2: Jump to 0. The Split stands first so that
        // zero further rounds are possible.
        if (node.max < 0) {
            const std::size_t split = push({Instruction::Op::Split});
            code_[split].x = code_.size();
            generate(body);
            push({Instruction::Op::Jump, 0, -1, split});
            code_[split].y = code_.size();
            return;
        }
        // Each optional round has its own Split, and all of them leave to the same end. "a{0,2}"
        // becomes 0: Split to 1 or 4, 1: Unit a, 2: Split to 3 or 4, 3: Unit a.
        std::vector<std::size_t> splits;
        for (int i = node.min; i < node.max; ++i) {
            const std::size_t split = push({Instruction::Op::Split});
            code_[split].x = code_.size();
            splits.push_back(split);
            generate(body);
        }
        for (const std::size_t split : splits)
            code_[split].y = code_.size();
    }

    std::vector<Instruction> &code_;
};

}  // namespace

// Held together because the `classIndex` of an instruction points into `classes`.
struct SafePattern::Program {
    std::vector<Instruction> code;
    std::vector<CharClass> classes;
};

// Gives nothing for a pattern that is too long, too large or outside the supported syntax; a
// SyntaxError does not leave this function.
std::optional<SafePattern> SafePattern::compile(const QString &pattern)
{
    if (pattern.size() > kMaxPatternLength)
        return std::nullopt;
    auto program = std::make_shared<Program>();
    try {
        Parser parser(pattern, program->classes);
        const std::unique_ptr<Node> root = parser.parse();
        Compiler compiler(program->code);
        compiler.generate(*root);
        // Keeps room for the closing Match, so a finished program has at most 20000 instructions.
        if (program->code.size() >= kMaxInstructions)
            return std::nullopt;
        // Must be last: code that matches the whole pattern runs on into this place.
        program->code.push_back({Instruction::Op::Match});
    } catch (const SyntaxError &) {
        return std::nullopt;
    }
    return SafePattern(std::move(program));
}

// A Pike machine without captures: every thread advances in step over the text, and a
// thread that reaches a program position already taken at this step is dropped.
bool SafePattern::search(QStringView text) const
{
    const std::vector<Instruction> &code = program_->code;
    const std::size_t size = code.size();
    // Threads waiting at the current text position, each standing on a Unit or a Class, the only
    // instructions that add() puts in a list.
    std::vector<std::size_t> current;
    std::vector<std::size_t> next;
    // The last text position at which each instruction was visited. Storing the position instead
    // of a flag spares clearing it at every step, and -1 differs from every real position.
    std::vector<qsizetype> seenAt(size, -1);
    std::vector<std::size_t> stack;

    // Follows the empty steps from `pc` at text position `at`; true when a match is reached.
    auto add = [&](std::vector<std::size_t> &list, std::size_t start, qsizetype at) {
        stack.push_back(start);
        while (!stack.empty()) {
            const std::size_t pc = stack.back();
            stack.pop_back();
            // Besides dropping duplicates, this ends loops that consume nothing, such as the inner
            // and outer one of (a*)*.
            if (seenAt[pc] == at)
                continue;
            seenAt[pc] = at;
            const Instruction &in = code[pc];
            // The places before the first and after the last unit count as non-word, so \b matches
            // at the edges of "cat".
            const bool before = at > 0 && isWordUnit(text[at - 1].unicode());
            const bool after = at < text.size() && isWordUnit(text[at].unicode());
            switch (in.op) {
            case Instruction::Op::Match:
                stack.clear();
                return true;
            case Instruction::Op::Jump:
                stack.push_back(in.x);
                break;
            case Instruction::Op::Split:
                // Both ways are followed; their order does not change whether a match is found.
                stack.push_back(in.y);
                stack.push_back(in.x);
                break;
            case Instruction::Op::Begin:
                if (at == 0)
                    stack.push_back(pc + 1);
                break;
            case Instruction::Op::End:
                if (at == text.size())
                    stack.push_back(pc + 1);
                break;
            case Instruction::Op::WordBoundary:
                if (before != after)
                    stack.push_back(pc + 1);
                break;
            case Instruction::Op::NotWordBoundary:
                if (before == after)
                    stack.push_back(pc + 1);
                break;
            case Instruction::Op::Unit:
            case Instruction::Op::Class:
                list.push_back(pc);
                break;
            }
        }
        return false;
    };

    // Has no end condition because the end of the text needs a round too: an empty pattern or "$"
    // can match there. Searching "ab" for "b", the thread started at 0 dies on "a", the one
    // started at 1 steps over "b" and reaches Match.
    for (qsizetype at = 0;; ++at) {
        // A new attempt starts at every position: the search is not anchored.
        if (add(current, 0, at))
            return true;
        if (at == text.size())
            return false;
        const char16_t unit = text[at].unicode();
        // After the swap this still holds the threads of the step before.
        next.clear();
        for (const std::size_t pc : current) {
            const Instruction &in = code[pc];
            // Only Unit and Class reach the lists, so whatever is not a Unit has a valid class
            // index.
            const bool step = in.op == Instruction::Op::Unit ? in.unit == unit
                                                             : program_->classes[in.classIndex].contains(unit);
            if (step && add(next, pc + 1, at + 1))
                return true;
        }
        // The survivors become the list for the next position, where the loop adds a fresh start
        // to them. Both were added under the same position number, so `seenAt` filters duplicates
        // across them.
        std::swap(current, next);
    }
}

}  // namespace ostrel::api
