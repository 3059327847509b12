// A command line as main receives it, made from the program's name and its words, and what a
// program's option parser makes of it: for the tests of the programs' command lines.
#pragma once

#include <string>
#include <utility>
#include <vector>

// The words live as long as the object, as argv's do.
class CommandWords {
  public:
    CommandWords(const std::string& program, std::vector<std::string> words)
        : words_(std::move(words)) {
        words_.insert(words_.begin(), program);
        for (std::string& word : words_) {
            pointers_.push_back(word.data());
        }
        pointers_.push_back(nullptr);
    }
    CommandWords(const CommandWords&) = delete;
    CommandWords& operator=(const CommandWords&) = delete;

    int argc() const { return static_cast<int>(words_.size()); }
    char** argv() { return pointers_.data(); }

  private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
};

// Whether the parser took the words, the options it filled from their defaults, and its message.
template <typename Options> struct ParsedCommand {
    bool ok = false;
    Options options;
    std::string error;
};

// Every program's parser has the same form: parse(argc, argv, &options, &error).
template <typename Options>
ParsedCommand<Options> parseCommand(bool (*parser)(int, char**, Options*, std::string*),
                                    const std::string& program, std::vector<std::string> words) {
    CommandWords command(program, std::move(words));
    ParsedCommand<Options> parsed;
    parsed.ok = parser(command.argc(), command.argv(), &parsed.options, &parsed.error);
    return parsed;
}
