/*
 * Turns the text of a level description into a FileDesc whose levels are flat lists of steps.
 * parseLevelFile cuts the text into lines of tokens that remember where they came from, then walks
 * them from top to bottom, so the mode must come before the levels and a template before the level
 * that uses it. Expander unrolls repeat, if and use, and passes each braced expression to
 * ExprParser; the result goes back into the step as text, which Step::num reads again on request.
 * The first mistake throws DescriptionError with its location and ends the parse.
 */
#include "tools/levelgen/lvl_parse.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

namespace levelgen {

namespace {

// ---- expressions -------------------------------------------------------------------------------

class ExprParser {
public:
    ExprParser(const std::string& s, const std::map<std::string, double>& vars, const SourceLoc& loc)
        : s_(s), vars_(vars), loc_(loc) {}

    // One object reads one text once, as the position is never reset. Whatever is left over is an
    // error: "2 3" yields 2 and then fails at the 3.
    double parse() {
        double v = comparison();
        skip();
        if (p_ != s_.size()) fail("unexpected '" + std::string(1, s_[p_]) + "'");
        return v;
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw DescriptionError(loc_, "in {" + s_ + "}: " + what);
    }
    void skip() {
        while (p_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[p_]))) ++p_;
    }
    // Moves on when the whole token matches and otherwise consumes nothing but white space. It is
    // a plain prefix test, so callers must try longer operators before shorter ones. At the end of
    // the text it compares with an empty rest and returns false.
    bool eat(const char* tok) {
        skip();
        const size_t n = std::char_traits<char>::length(tok);
        if (s_.compare(p_, n, tok) == 0) {
            p_ += n;
            return true;
        }
        return false;
    }
    // The loosest level of precedence. A comparison yields 1 or 0 and chains from the left, so 3 >
    // 2 > 1 becomes 1 > 1, which is 0.
    double comparison() {
        double a = sum();
        for (;;) {
            // The two-character operators come first; otherwise "<" would match the start of "<="
            // and the "=" would be left for sum() to fail on.
            if (eat("<=")) a = a <= sum();
            else if (eat(">=")) a = a >= sum();
            else if (eat("==")) a = a == sum();
            else if (eat("!=")) a = a != sum();
            else if (eat("<")) a = a < sum();
            else if (eat(">")) a = a > sum();
            else return a;
        }
    }
    // The loop groups from the left: 10 - 4 - 3 is 3. Recursing on the right side would give 9.
    double sum() {
        double a = product();
        for (;;) {
            if (eat("+")) a += product();
            else if (eat("-")) a -= product();
            else return a;
        }
    }
    double product() {
        double a = unary();
        for (;;) {
            if (eat("*")) a *= unary();
            else if (eat("/")) {
                double b = unary();
                // Checked here because floating-point division would not fail by itself but carry
                // an infinity or NaN on into the level.
                if (b == 0) fail("division by zero");
                a /= b;
            } else if (eat("%")) {
                double b = unary();
                if (b == 0) fail("division by zero");
                // The remainder takes the sign of the left side: -7 % 3 is -1, not 2.
                a = std::fmod(a, b);
            } else return a;
        }
    }
    // Binds tighter than the operators above and calls itself, so signs may be stacked: 2 - -3 is
    // 5.
    double unary() {
        if (eat("-")) return -unary();
        if (eat("+")) return unary();
        return primary();
    }
    double primary() {
        skip();
        if (eat("(")) {
            double v = comparison();
            if (!eat(")")) fail("missing ')'");
            return v;
        }
        if (p_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[p_])) || s_[p_] == '.')) {
            size_t used = 0;
            // stod also takes an exponent, so 1e3 is one number. A lone "." or a value too large
            // makes it throw, which evalExpression turns into a located error.
            double v = std::stod(s_.substr(p_), &used);
            p_ += used;
            return v;
        }
        if (p_ < s_.size() && (std::isalpha(static_cast<unsigned char>(s_[p_])) || s_[p_] == '_')) {
            size_t b = p_;
            while (p_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[p_])) || s_[p_] == '_')) ++p_;
            const std::string name = s_.substr(b, p_ - b);
            // The bracket alone tells a call from a variable, so a variable named "min" can still
            // be read when no "(" follows it.
            if (eat("(")) {
                std::vector<double> args;
                if (!eat(")")) {
                    do args.push_back(comparison());
                    while (eat(","));
                    if (!eat(")")) fail("missing ')' after the arguments of " + name);
                }
                return call(name, args);
            }
            auto it = vars_.find(name);
            if (it == vars_.end()) fail("unknown name \"" + name + "\"");
            return it->second;
        }
        if (p_ >= s_.size()) fail("expression ends too early");
        fail("unexpected '" + std::string(1, s_[p_]) + "'");
    }
    // The comma operator runs need() before the arguments are read, so a wrong count throws
    // instead of reading past the vector. That also catches an empty list such as min(). Halves
    // round away from zero: round(2.5) is 3.
    double call(const std::string& f, const std::vector<double>& a) {
        auto need = [&](size_t n) {
            if (a.size() != n) fail(f + " takes " + std::to_string(n) + " argument(s), got " + std::to_string(a.size()));
        };
        if (f == "min") return need(2), std::min(a[0], a[1]);
        if (f == "max") return need(2), std::max(a[0], a[1]);
        if (f == "floor") return need(1), std::floor(a[0]);
        if (f == "round") return need(1), std::round(a[0]);
        if (f == "abs") return need(1), std::fabs(a[0]);
        fail("unknown function \"" + f + "\"");
    }

    // References, not copies: the text, variables and location must outlive the parser.
    // evalExpression keeps it within one call.
    const std::string& s_;
    const std::map<std::string, double>& vars_;
    const SourceLoc& loc_;
    size_t p_ = 0;
};

// ---- lines and tokens --------------------------------------------------------------------------

struct Line {
    // Holds at least one token, since parseLevelFile drops empty lines. The code below relies on
    // that when it reads tokens[0].
    std::vector<std::string> tokens;
    SourceLoc loc;
};

// Splits at white space, except inside quotes, which are removed, and inside braces, which are
// kept. The line: name="Big Hill" w={n * 2} # wide gives two tokens, name=Big Hill and w={n * 2}.
std::vector<std::string> tokenize(const std::string& raw, const SourceLoc& loc) {
    std::vector<std::string> out;
    std::string cur;
    int depth = 0;
    bool quoted = false, any = false;
    for (char c : raw) {
        if (quoted) {
            if (c == '"') quoted = false;
            else cur += c;
            continue;
        }
        // A "#" within quotes or braces is ordinary text and starts no comment.
        if (depth == 0 && c == '#') break;
        if (c == '"' && depth == 0) {
            quoted = true;
            any = true;
            continue;
        }
        if (c == '{') ++depth;
        if (c == '}') {
            if (--depth < 0) throw DescriptionError(loc, "'}' without '{'");
        }
        if (depth == 0 && std::isspace(static_cast<unsigned char>(c))) {
            if (any) out.push_back(cur);
            cur.clear();
            any = false;
            continue;
        }
        cur += c;
        any = true;
    }
    // Quotes and braces must close on their own line, as nothing is carried over to the next.
    if (quoted) throw DescriptionError(loc, "unclosed '\"'");
    if (depth > 0) throw DescriptionError(loc, "'{' without '}'");
    if (any) out.push_back(cur);
    return out;
}

// Six significant digits are what a step keeps of a computed value: 0.1 + 0.2 becomes "0.3", while
// 1234567 becomes "1.23457e+06". Infinities and NaN share the one text "nan".
std::string formatNumber(double v) {
    if (!std::isfinite(v)) return "nan";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// The whole text must be a number, so "12" and "1e3" pass but "12m" does not.
bool looksNumeric(const std::string& s) {
    if (s.empty()) return false;
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    return end && *end == '\0';
}

// The blocks that may nest. Template and level bodies close with "end" too, but findEnd refuses to
// meet one inside a block.
bool opensBlock(const std::string& op) { return op == "repeat" || op == "if"; }

// The index of the `end` that closes the block opened at lines[begin - 1].
size_t findEnd(const std::vector<Line>& lines, size_t begin, const SourceLoc& opener) {
    int depth = 1;
    for (size_t i = begin; i < lines.size(); ++i) {
        const std::string& op = lines[i].tokens[0];
        // Nested blocks are counted: for repeat, if, end, end the first end brings the depth from
        // 2 to 1 and the second is returned. Meeting a top-level word means an end was forgotten,
        // so the message names the opener's line.
        if (opensBlock(op)) ++depth;
        else if (op == "end" && --depth == 0) return i;
        else if (op == "template" || op == "level" || op == "mode")
            throw DescriptionError(lines[i].loc, "\"" + op + "\" inside a block; the block opened at line " +
                                                     std::to_string(opener.line) + " needs its \"end\" first");
    }
    throw DescriptionError(opener, "no \"end\" for this block");
}

struct Template {
    std::string name;
    // A parameter without a value has no default, and each use must supply it.
    std::vector<std::pair<std::string, std::optional<double>>> params;
    // Kept unexpanded and worked through again at each use with that use's values.
    std::vector<Line> body;
    SourceLoc loc;
};

// Unrolls bodies into steps. It refers to parseLevelFile's own template map, which fills while the
// file is read, so a name is looked up at the moment a level is expanded. A template may therefore
// use one defined after it, as long as both stand above the level.
class Expander {
public:
    Expander(const std::map<std::string, Template>& templates) : templates_(templates) {}

    // Appends to out in source order. The variables come by value, so nothing set in here reaches
    // the caller. The depth counts template uses; repeat and if pass it on unchanged.
    void expand(const std::vector<Line>& body, std::map<std::string, double> vars, std::vector<Step>& out, int depth = 0) {
        // Stops a template that uses itself, directly or through another, before it exhausts the
        // stack.
        if (depth > 16) throw DescriptionError(body.empty() ? SourceLoc{} : body[0].loc, "templates nest too deep");
        for (size_t i = 0; i < body.size(); ++i) {
            const Line& l = body[i];
            const std::string& op = l.tokens[0];
            if (op == "end") throw DescriptionError(l.loc, "\"end\" without a block");
            if (opensBlock(op)) {
                if (l.tokens.size() != 2) throw DescriptionError(l.loc, op + " takes one expression");
                const size_t close = findEnd(body, i + 1, l.loc);
                std::vector<Line> inner(body.begin() + long(i) + 1, body.begin() + long(close));
                const double v = value(l.tokens[1], vars, l.loc);
                if (op == "if") {
                    if (v != 0) expand(inner, vars, out, depth);
                } else {
                    // A NaN gets past the first two tests but fails the third, since it is not
                    // equal even to itself.
                    if (v < 0 || v > 1000 || v != std::floor(v))
                        throw DescriptionError(l.loc, "repeat count must be a whole number 0..1000, got " + formatNumber(v));
                    auto inVars = vars;
                    for (int k = 0; k < int(v); ++k) {
                        // Counts from 0: under "repeat 3", {i * 10 + 5} gives 5, 15 and 25. An
                        // inner repeat sets i in its own copy, so the outer i is intact after it.
                        inVars["i"] = k;
                        expand(inner, inVars, out, depth);
                    }
                }
                // Lands on the block's end line, which the loop then steps over. An end that
                // reaches the check above therefore closes nothing.
                i = close;
                continue;
            }
            if (op == "use") {
                if (l.tokens.size() < 2) throw DescriptionError(l.loc, "use needs a template name");
                // Arguments are worked out with the caller's variables, before the template's
                // parameters exist.
                auto args = keyValues(l, 2, vars);
                expandTemplate(l.tokens[1], args, vars, l.loc, out, depth + 1);
                continue;
            }
            Step s;
            s.op = op;
            s.loc = l.loc;
            for (size_t k = 1; k < l.tokens.size(); ++k) {
                const std::string& t = l.tokens[k];
                // Expressions become plain number text here, so later readers need no variables.
                // Other words are kept as they are.
                if (t.front() == '{') s.args.push_back(formatNumber(value(t, vars, l.loc)));
                else s.args.push_back(t);
            }
            out.push_back(std::move(s));
        }
    }

    // The body sees the caller's variables, with the template's parameters laid over them. A
    // default also wins over an outer variable of the same name: with w=4 outside and a default of
    // 6, a use without w= gets 6.
    void expandTemplate(const std::string& name, const std::map<std::string, double>& args,
                        const std::map<std::string, double>& outer, const SourceLoc& loc, std::vector<Step>& out, int depth) {
        auto it = templates_.find(name);
        if (it == templates_.end()) throw DescriptionError(loc, "no template \"" + name + "\" (define it above its use)");
        const Template& t = it->second;
        std::map<std::string, double> vars = outer;
        std::set<std::string> known;
        for (const auto& [p, def] : t.params) {
            known.insert(p);
            if (auto a = args.find(p); a != args.end()) vars[p] = a->second;
            else if (def) vars[p] = *def;
            else throw DescriptionError(loc, "template \"" + name + "\" needs " + p + "=");
        }
        // An unknown key is refused, so a misspelt parameter does not silently fall back to its
        // default. The level keys are let through because a level line hands over all its keys
        // together.
        for (const auto& [k, v] : args)
            if (!known.count(k) && !isLevelKey(k))
                throw DescriptionError(loc, "template \"" + name + "\" has no parameter \"" + k + "\"");
        expand(t.body, vars, out, depth);
    }

    static bool isLevelKey(const std::string& k) { return k == "time" || k == "reward" || k == "seed"; }

    // Strips the braces before evaluating. With an empty variable map, as for mode and level
    // numbers, arithmetic still works but names do not.
    static double value(const std::string& tok, const std::map<std::string, double>& vars, const SourceLoc& loc) {
        if (tok.front() == '{') return evalExpression(tok.substr(1, tok.size() - 2), vars, loc);
        if (looksNumeric(tok)) return std::strtod(tok.c_str(), nullptr);
        throw DescriptionError(loc, "expected a number or {expression}, got \"" + tok + "\"");
    }

    std::map<std::string, double> keyValues(const Line& l, size_t from, const std::map<std::string, double>& vars,
                                            std::string* name = nullptr) {
        std::map<std::string, double> out;
        for (size_t k = from; k < l.tokens.size(); ++k) {
            const std::string& t = l.tokens[k];
            // The first "=" splits the token, so w={a == b} has the key w and keeps the comparison
            // in its value.
            const size_t eq = t.find('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 == t.size())
                throw DescriptionError(l.loc, "expected key=value, got \"" + t + "\"");
            const std::string key = t.substr(0, eq);
            const std::string val = t.substr(eq + 1);
            if (out.count(key) || (key == "name" && name && !name->empty()))
                throw DescriptionError(l.loc, "\"" + key + "\" given twice");
            // When the caller passes a place for it, the name is kept as text; the other values
            // must be numbers or expressions.
            if (key == "name" && name) {
                *name = val;
                continue;
            }
            out[key] = value(val, vars, l.loc);
        }
        return out;
    }

private:
    const std::map<std::string, Template>& templates_;
};

} // namespace

std::vector<std::string> tokenizeLine(const std::string& line, const SourceLoc& loc) { return tokenize(line, loc); }

double Step::num(size_t i) const {
    // Arguments are counted from 0 in code and from 1 in messages.
    if (i >= args.size()) throw DescriptionError(loc, op + ": missing argument " + std::to_string(i + 1));
    if (!looksNumeric(args[i]))
        throw DescriptionError(loc, op + ": argument " + std::to_string(i + 1) + " must be a number, got \"" + args[i] + "\"");
    return std::strtod(args[i].c_str(), nullptr);
}

// The fallback stands in for a missing argument alone; one that is present but not a number still
// throws.
double Step::num(size_t i, double fallback) const { return i < args.size() ? num(i) : fallback; }

const std::string& Step::word(size_t i) const {
    if (i >= args.size()) throw DescriptionError(loc, op + ": missing argument " + std::to_string(i + 1));
    return args[i];
}

// The exceptions of std::stod carry no location, so they are turned into DescriptionError here,
// and callers have one type to handle.
double evalExpression(const std::string& text, const std::map<std::string, double>& vars, const SourceLoc& loc) {
    ExprParser p(text, vars, loc);
    try {
        return p.parse();
    } catch (const std::invalid_argument&) {
        throw DescriptionError(loc, "in {" + text + "}: bad number");
    } catch (const std::out_of_range&) {
        throw DescriptionError(loc, "in {" + text + "}: number out of range");
    }
}

FileDesc parseLevelFile(const std::string& text, const std::string& path) {
    std::vector<Line> lines;
    {
        std::istringstream in(text);
        std::string raw;
        int n = 0;
        while (std::getline(in, raw)) {
            // Counted before empty lines are dropped, so locations match the line numbers in an
            // editor.
            ++n;
            SourceLoc loc{path, n};
            auto toks = tokenize(raw, loc);
            if (!toks.empty()) lines.push_back({std::move(toks), loc});
        }
    }

    FileDesc file;
    file.path = path;
    std::map<std::string, Template> templates;
    std::set<int> numbers;
    Expander ex(templates);

    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        const std::string& op = l.tokens[0];
        if (op == "mode") {
            if (file.mode >= 0) throw DescriptionError(l.loc, "mode given twice");
            if (l.tokens.size() != 4 || l.tokens[2] != "look")
                throw DescriptionError(l.loc, "expected: mode M look NAME");
            // The braces pass an empty variable map, as no level number exists yet.
            const double m = Expander::value(l.tokens[1], {}, l.loc);
            if (m < 0 || m > 4 || m != std::floor(m)) throw DescriptionError(l.loc, "mode must be 0..4");
            file.mode = int(m);
            file.look = l.tokens[3];
        } else if (op == "template") {
            if (l.tokens.size() < 2) throw DescriptionError(l.loc, "template needs a name");
            Template t;
            t.name = l.tokens[1];
            t.loc = l.loc;
            if (templates.count(t.name)) throw DescriptionError(l.loc, "template \"" + t.name + "\" defined twice");
            for (size_t k = 2; k < l.tokens.size(); ++k) {
                const std::string& p = l.tokens[k];
                const size_t eq = p.find('=');
                if (eq == std::string::npos) t.params.push_back({p, std::nullopt});
                else t.params.push_back({p.substr(0, eq), Expander::value(p.substr(eq + 1), {}, l.loc)});
            }
            // Blocks inside the body are matched now, but its steps are not checked until a level
            // uses the template.
            const size_t close = findEnd(lines, i + 1, l.loc);
            t.body.assign(lines.begin() + long(i) + 1, lines.begin() + long(close));
            templates[t.name] = std::move(t);
            i = close;
        } else if (op == "level") {
            if (file.mode < 0) throw DescriptionError(l.loc, "\"mode\" must come before the first level");
            if (l.tokens.size() < 2) throw DescriptionError(l.loc, "level needs a number");
            LevelDesc lv;
            lv.loc = l.loc;
            lv.mode = file.mode;
            lv.look = file.look;
            const double n = Expander::value(l.tokens[1], {}, l.loc);
            // Each mode owns ten numbers: mode 2 takes 20 to 29.
            if (n != std::floor(n) || n < file.mode * 10 || n > file.mode * 10 + 9)
                throw DescriptionError(l.loc, "level " + formatNumber(n) + " is outside mode " + std::to_string(file.mode) +
                                                  " (levels " + std::to_string(file.mode * 10) + ".." +
                                                  std::to_string(file.mode * 10 + 9) + ")");
            lv.number = int(n);
            if (!numbers.insert(lv.number).second) throw DescriptionError(l.loc, "level " + std::to_string(lv.number) + " defined twice");
            // The level's own number is known to the expressions on its line: level 23 with
            // time={60 + n} gets 83.
            std::map<std::string, double> base{{"n", double(lv.number)}};
            const bool uses = l.tokens.size() >= 3 && l.tokens[2] == "use";
            std::string tmpl;
            if (uses) {
                if (l.tokens.size() < 4) throw DescriptionError(l.loc, "use needs a template name");
                tmpl = l.tokens[3];
            }
            // Values see n but not each other; the keys become variables further down, for the
            // steps.
            lv.keys = ex.keyValues(l, uses ? 4 : 2, base, &lv.name);
            for (const char* req : {"time", "reward"})
                if (!lv.keys.count(req)) throw DescriptionError(l.loc, std::string("level needs ") + req + "=");
            // Past int's range the conversion is undefined (found by fuzzing); such a value is a typo.
            auto whole = [&](const char* key) {
                const double v = lv.keys[key];
                // Written as a negated range so that NaN, which fails every comparison, is refused
                // too. The cast then cuts the fraction: 59.9 becomes 59.
                if (!(v > -2147483649.0 && v < 2147483648.0))
                    throw DescriptionError(l.loc, std::string(key) + " " + formatNumber(v) + " is out of range");
                return int(v);
            };
            lv.time = whole("time");
            lv.reward = whole("reward");
            if (lv.time <= 0) throw DescriptionError(l.loc, "time must be positive");
            if (lv.reward < 0) throw DescriptionError(l.loc, "reward must not be negative");
            auto vars = base;
            for (const auto& [k, v] : lv.keys) vars[k] = v;
            if (uses) {
                // A level built by use is complete on its one line and has no end, so the index
                // stays where it is.
                ex.expandTemplate(tmpl, lv.keys, vars, l.loc, lv.steps, 1);
            } else {
                for (const auto& [k, v] : lv.keys)
                    if (!Expander::isLevelKey(k)) throw DescriptionError(l.loc, "unknown level key \"" + k + "\"");
                const size_t close = findEnd(lines, i + 1, l.loc);
                std::vector<Line> body(lines.begin() + long(i) + 1, lines.begin() + long(close));
                ex.expand(body, vars, lv.steps);
                i = close;
            }
            if (lv.name.empty()) lv.name = "Level " + std::to_string(lv.number);
            file.levels.push_back(std::move(lv));
        } else if (op == "end") {
            throw DescriptionError(l.loc, "\"end\" without a block");
        } else {
            throw DescriptionError(l.loc, "expected mode, template or level, got \"" + op + "\"");
        }
    }
    if (file.mode < 0) throw DescriptionError(SourceLoc{path, 1}, "no \"mode\" line");
    return file;
}

// Binary mode keeps carriage returns, which tokenize drops as white space at the end of a line.
FileDesc parseLevelFileAt(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DescriptionError(SourceLoc{path, 0}, "cannot read the file");
    std::stringstream ss;
    ss << in.rdbuf();
    return parseLevelFile(ss.str(), path);
}

} // namespace levelgen
