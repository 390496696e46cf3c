#pragma once
// The level description language (.lvl). A file is a list of lines; `#` starts a comment.
//
//   mode 2 look jungle                       the file's mode (its levels are 10·mode … 10·mode + 9)
//   template NAME p1 p2=default ...          a parameterised course, up to `end`
//     straight {40 + 10*d}                   a step: a word and arguments; {…} is arithmetic
//     repeat {1 + d/3} ... end               blocks: repeat N, if EXPR
//   end
//   level 23 use NAME d=3 time=120 reward=900     a level made from a template
//   level 27 time=150 reward=2000            a level written out, up to `end`
//     start
//     ...
//   end
//
// Expressions know the template's parameters, the level's keys and `n` (the level number); they
// have + - * / %, comparisons, and min(a,b) max(a,b) floor(x) round(x) abs(x).
// Every error names the file and line.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace levelgen {

struct SourceLoc {
    std::string file;
    int line = 0;
    std::string str() const { return file + ":" + std::to_string(line); }
};

class DescriptionError : public std::runtime_error {
public:
    DescriptionError(const SourceLoc& loc, const std::string& what) : std::runtime_error(loc.str() + ": " + what) {}
};

// One step of a course after templates, blocks and expressions are expanded.
struct Step {
    std::string op;
    std::vector<std::string> args;   // numbers printed back as text, words as they were
    SourceLoc loc;

    size_t count() const { return args.size(); }
    // Argument i as a number; a DescriptionError naming the step when it is not one.
    double num(size_t i) const;
    double num(size_t i, double fallback) const;   // fallback when absent
    const std::string& word(size_t i) const;
    bool has(size_t i) const { return i < args.size(); }
};

struct LevelDesc {
    int number = -1;
    int mode = -1;
    std::string look;
    int time = 0;
    int reward = 0;
    std::string name;
    std::map<std::string, double> keys;   // every key=value of the level line
    std::vector<Step> steps;
    SourceLoc loc;
};

struct FileDesc {
    std::string path;
    int mode = -1;
    std::string look;
    std::vector<LevelDesc> levels;
};

// Evaluates one expression (without braces) against the variables.
double evalExpression(const std::string& text, const std::map<std::string, double>& vars, const SourceLoc& loc);

// Splits a line into words: `#` ends it, "…" and {…} stay one word each (quotes removed).
std::vector<std::string> tokenizeLine(const std::string& line, const SourceLoc& loc);

// Parses and expands a whole file. Throws DescriptionError.
FileDesc parseLevelFile(const std::string& text, const std::string& path);
FileDesc parseLevelFileAt(const std::string& path);

} // namespace levelgen
