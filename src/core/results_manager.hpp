// Best-results tables: each kept under a text id, best score first (equal scores in the order they
// came), cut to a fixed length on every addition, and the whole file rewritten after every change.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/level_result.hpp"

namespace tolva::orx::core {

class ResultsManager {
public:
    // Creates the missing folders of the path, then loads the file.
    ResultsManager(std::string file_path, unsigned table_length);
    virtual ~ResultsManager() = default;
    ResultsManager(const ResultsManager&) = delete;
    ResultsManager& operator=(const ResultsManager&) = delete;

    // Adds the entry and saves. The 1-based place of its score (ties share the place of the
    // first equal score), or 0 when the entry did not stay in the table.
    int add(const std::string& table_id, const ResultEntry& entry);
    std::vector<ResultEntry> entries(const std::string& table_id, unsigned count) const;
    // Removes every table, then saves.
    bool clear();
    // Writes every table by atomic replacement; true only when the new file is in place.
    bool save();
    // Reads the file, replacing the tables. False when the file is missing, unreadable or damaged;
    // a damaged file leaves the tables read before the damage and is kept as ".bak".
    bool load();

    const std::string& file_path() const { return file_path_; }

private:
    using Table = std::vector<ResultEntry>;

    static void insert_in_order(Table& table, const ResultEntry& entry);

    std::string file_path_;
    unsigned table_length_;
    std::map<std::string, Table> tables_;
};

}  // namespace tolva::orx::core
