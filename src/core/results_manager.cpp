// Best-results tables and the results file.
#include "core/results_manager.hpp"

#include "base/streams/object_stream.hpp"
#include "core/progress_file.hpp"
#include "core/shared_io.hpp"
#include "platform/paths.hpp"

namespace tolva::orx::core {

// Makes the folder before load() so that a later save() has somewhere to write. The result of
// load() is dropped, so the constructor finishes with whatever tables could be read.
ResultsManager::ResultsManager(std::string file_path, unsigned table_length)
    : file_path_(std::move(file_path)), table_length_(table_length) {
    std::string forward = platform::to_forward_slashes(file_path_);
    // For "saves/results.bin" the folder made is "saves"; a bare file name has no slash and needs
    // no folder.
    auto slash = forward.find_last_of('/');
    if (slash != std::string::npos) platform::create_folders(forward.substr(0, slash));
    load();
}

// Scans from the best entry down and stops at the first one that is worse: with 300, 200, 100 in
// the table, a new 200 goes third, just before 100. Results are dereferenced here, so both callers
// drop entries with a null result first.
void ResultsManager::insert_in_order(Table& table, const ResultEntry& entry) {
    // After every entry that is at least as good, so equal scores keep their order of arrival.
    auto position = table.begin();
    while (position != table.end() && !position->result()->is_less(*entry.result())) ++position;
    table.insert(position, entry);
}

int ResultsManager::add(const std::string& table_id, const ResultEntry& entry) {
    if (!entry.result()) return 0;  // nothing to rank
    Table& table = tables_[table_id];
    insert_in_order(table, entry);
    // The cut takes the worst entries off the end, possibly the one just inserted. load() does not
    // cut, so a longer table from the file is shortened here.
    if (table.size() > table_length_) table.resize(table_length_);
    save();

    // Compares pointers, not scores: when a full table ends in a score equal to the new one, the
    // new entry is cut, and a score comparison would still report a place for it.
    bool kept = false;
    for (const auto& e : table) kept = kept || e.result() == entry.result();
    if (!kept) return 0;
    // The first equal score gives the place, so a second 200 in 300, 200, 200 returns 2.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].result()->is_equal(*entry.result())) return static_cast<int>(i) + 1;
    return 0;
}

std::vector<ResultEntry> ResultsManager::entries(const std::string& table_id, unsigned count) const {
    // Looks up with find(), because operator[] would create an empty table and cannot be used in a
    // const method.
    auto found = tables_.find(table_id);
    if (found == tables_.end()) return {};
    const Table& table = found->second;
    return Table(table.begin(), table.begin() + std::min<std::size_t>(count, table.size()));
}

bool ResultsManager::clear() {
    tables_.clear();
    return save();
}

// The order of writes here is the file format, and load() must read the same fields in the same
// order.
bool ResultsManager::save() {
    register_core_factories();
    return save_progress_file(file_path_, "best results", [&](tolva::io::OStream& out) {
        out.write_i32(0);
        out.write_u32(static_cast<std::uint32_t>(tables_.size()));
        for (const auto& [id, table] : tables_) {
            out.write_string(id);
            out.write_u32(static_cast<std::uint32_t>(table.size()));
            for (const auto& entry : table) {
                out.write_i32(0);
                out.write_string(entry.player_name());
                tolva::io::write_shared_level_result(out, entry.result());
            }
        }
    });
}

bool ResultsManager::load() {
    register_core_factories();
    return load_progress_file(file_path_, "best results", [&](tolva::io::IStream& in) {
        std::int32_t format = 0;
        std::uint32_t table_count = 0;
        if (!in.read_i32(format)) return;
        // Cleared once the first value has been read, so a stream that fails at once leaves the
        // current tables alone.
        tables_.clear();
        if (!in.read_count(table_count)) return;
        for (std::uint32_t t = 0; t < table_count; ++t) {
            std::string id;
            std::uint32_t entry_count = 0;
            in.read_string(id);
            if (!in.ok() || !in.read_count(entry_count)) return;
            Table table;
            for (std::uint32_t e = 0; e < entry_count; ++e) {
                std::int32_t entry_format = 0;
                std::string player;
                std::shared_ptr<LevelResultI> result;
                if (!in.read_i32(entry_format)) return;
                in.read_string(player);
                if (!in.ok()) return;
                tolva::io::read_shared_level_result(in, result);
                if (!in.ok()) return;
                // Inserting in order again means the ranking does not depend on the order in the
                // file.
                if (result) insert_in_order(table, ResultEntry(player, result));
            }
            // Stored after its last entry is read, so damage in the middle of a table drops that
            // table whole and keeps the earlier ones.
            tables_[id] = std::move(table);
        }
    });
}

}  // namespace tolva::orx::core
