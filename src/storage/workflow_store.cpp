#include "storage/workflow_store.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <system_error>

#include "core/errors.h"
#include "core/limits.h"
#include "core/logging_setup.h"
#include "core/text.h"
#include "file_io/atomic_write.h"
#include "file_io/output_file.h"

namespace loomtide {

namespace {

constexpr const char* DAMAGED = "Saved workflows could not be loaded. The workflow file may be damaged.";
constexpr const char* COULD_NOT_SAVE = "Loomtide could not save workflows on this computer.";
// A damaged file bigger than this was never written by the program (it refuses to write more
// than MAX_WORKFLOW_BYTES); it is not copied aside.
constexpr std::uintmax_t MAX_DAMAGED_COPY = 64ull << 20;
// The privacy reset finds a temporary file that a stopped save left by this prefix and suffix.
const AtomicWriteNames TEMPORARY_NAMES{".loomtide-workflows-", ".tmp"};

std::string read_at_most(const std::filesystem::path& path, std::uintmax_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("unreadable");
    }
    std::string bytes;
    char chunk[1 << 16];
    while (bytes.size() <= limit && in) {
        in.read(chunk, sizeof chunk);
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        throw std::runtime_error("unreadable");
    }
    if (bytes.size() > limit + 1) {
        bytes.resize(static_cast<std::size_t>(limit) + 1);
    }
    return bytes;
}

std::string time_stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

std::string damaged_copy_prefix(const std::filesystem::path& path) {
    return path.filename().string() + ".damaged-";
}

bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// The part after the prefix, exactly as `keep_damaged_copy` writes it: YYYYMMDD-HHMMSS and an
// optional "-N"; a file the user named alike in another way is not one of ours.
bool is_damaged_copy_stamp(std::string_view stamp) {
    if (stamp.size() < 15 || !all_digits(stamp.substr(0, 8)) || stamp[8] != '-' || !all_digits(stamp.substr(9, 6))) {
        return false;
    }
    const std::string_view attempt = stamp.substr(15);
    return attempt.empty() || (attempt[0] == '-' && all_digits(attempt.substr(1)));
}

// Keeps a copy of a file that could not be loaded beside it, unless an identical copy is
// already there (the program meets the same damaged file at every start). Never throws: the
// load reports the damage either way.
void keep_damaged_copy(const std::filesystem::path& path) noexcept {
    try {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) {
            return;
        }
        const auto size = std::filesystem::file_size(path, error);
        if (error || size > MAX_DAMAGED_COPY) {
            return;
        }
        const std::string content = read_at_most(path, MAX_DAMAGED_COPY);
        const std::string prefix = damaged_copy_prefix(path);
        const auto folder = target_folder(path);
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const auto name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0 && entry.is_regular_file(error) && entry.file_size(error) == size &&
                read_at_most(entry.path(), MAX_DAMAGED_COPY) == content) {
                return;
            }
        }
        // Written whole under a new name, or not at all: a disk that fails half-way leaves no
        // partial copy that a later start would take for the kept one.
        const std::string base = prefix + time_stamp();
        for (int attempt = 0; attempt < 100; ++attempt) {
            const auto copy = folder / (attempt == 0 ? base : base + "-" + std::to_string(attempt));
            try {
                create_atomically(copy, TEMPORARY_NAMES, [&](const std::filesystem::path& temporary) {
                    write_whole_file(temporary, content);
                });
                return;
            } catch (const std::system_error& failure) {
                if (failure.code() != std::errc::file_exists) {
                    return;
                }
            }
        }
    } catch (...) {
    }
}

std::vector<Workflow> parse_workflows(const std::filesystem::path& path, bool single_object_allowed) {
    if (!std::filesystem::is_regular_file(path)) {
        throw std::runtime_error("not a file");
    }
    if (std::filesystem::file_size(path) > MAX_WORKFLOW_BYTES) {
        throw std::runtime_error("too large");
    }
    return workflows_from_text(read_at_most(path, MAX_WORKFLOW_BYTES), single_object_allowed);
}

// The text `save_all` writes for a list, after the checks that refuse a list outright.
std::string stored_text(const std::vector<Workflow>& workflows) {
    if (workflows.size() > MAX_WORKFLOWS) {
        throw WorkflowError("Loomtide can store at most " + std::to_string(MAX_WORKFLOWS) + " automations.");
    }
    for (const auto& workflow : workflows) {
        validate_workflow_definition(workflow);
    }
    std::string text;
    try {
        text = workflows_json_text(workflows);
    } catch (const LoomtideError&) {
        throw;
    } catch (const std::exception&) {
        throw WorkflowError(COULD_NOT_SAVE);
    }
    if (text.size() > MAX_WORKFLOW_BYTES) {
        throw WorkflowError("The saved automation file would exceed the safe size limit.");
    }
#ifdef _WIN32
    std::string crlf;
    crlf.reserve(text.size() + text.size() / 8);
    for (const char ch : text) {
        if (ch == '\n') {
            crlf += '\r';
        }
        crlf += ch;
    }
    text = std::move(crlf);
#endif
    return text;
}

void create_folder_of(const std::filesystem::path& path) {
    try {
        std::filesystem::create_directories(target_folder(path));
    } catch (const std::exception&) {
        throw WorkflowError(COULD_NOT_SAVE);
    }
}

void write_stored_text(const std::filesystem::path& path, const std::string& text) {
    create_folder_of(path);
    try {
        replace_atomically(path, TEMPORARY_NAMES,
                           [&](const std::filesystem::path& temporary) { write_whole_file(temporary, text); });
    } catch (const std::exception&) {
        throw WorkflowError(COULD_NOT_SAVE);
    }
}

// One change of the file at `path` as it is now: under its lock, read it with `read`, apply the
// `pending` changes of earlier failed writes and then `change`, write the list. A write that
// fails, or a lock not had in time, adds `change` to `pending`; a successful write empties it.
std::vector<Workflow> change_under_lock(const std::filesystem::path& path, std::chrono::milliseconds wait,
                                        const std::function<std::vector<Workflow>()>& read,
                                        const WorkflowChange& change, std::vector<WorkflowChange>& pending) {
    std::optional<WorkflowFileLock> lock;
    try {
        create_folder_of(path);
        lock.emplace(path, wait);
    } catch (const WorkflowError&) {
        pending.push_back(change);
        throw;
    } catch (const std::exception&) {
        pending.push_back(change);
        throw WorkflowError(COULD_NOT_SAVE);
    }
    std::vector<Workflow> workflows;
    // Emptying the list keeps nothing of the file, so it needs no readable file and supersedes
    // every pending change.
    if (change.kind != WorkflowChange::Kind::remove_all) {
        workflows = read();
        for (auto waiting = pending.begin(); waiting != pending.end(); ++waiting) {
            try {
                apply_change(workflows, *waiting);
            } catch (const WorkflowError&) {
                // It can never be made now; the caller hears of it once, and the rest still wait.
                pending.erase(waiting);
                throw;
            }
        }
        apply_change(workflows, change);
    }
    const std::string text = stored_text(workflows);
    try {
        write_stored_text(path, text);
    } catch (const WorkflowError&) {
        pending.push_back(change);
        throw;
    }
    pending.clear();
    return workflows;
}

}  // namespace

std::vector<Workflow> workflows_from_text(std::string_view bytes, bool single_object_allowed) {
    if (bytes.size() > MAX_WORKFLOW_BYTES || !is_valid_utf8(bytes) || bytes.starts_with("\xEF\xBB\xBF")) {
        throw std::runtime_error("not UTF-8 without a byte-order mark");
    }
    const auto parsed = parse_stored_settings(bytes);
    if (!parsed) {
        throw std::runtime_error("not JSON, or nested too deeply");
    }
    const SettingValue& root = *parsed;
    if (single_object_allowed && root.is_object()) {
        return {Workflow::from_dict(root)};
    }
    if (!root.is_array() || root.size() > MAX_WORKFLOWS) {
        throw std::runtime_error("not a list of automations");
    }
    std::vector<Workflow> workflows;
    workflows.reserve(root.size());
    for (const auto& stored : root) {
        workflows.push_back(Workflow::from_dict(stored));
    }
    return workflows;
}

WorkflowStore::WorkflowStore(std::optional<std::filesystem::path> path, std::chrono::milliseconds lock_wait)
    : path(path ? std::move(*path) : data_directory() / "workflows.json"), lock_wait_(lock_wait) {}

std::vector<Workflow> WorkflowStore::load() const {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        return {starter_workflow()};
    }
    try {
        if (error) {
            throw std::system_error(error);
        }
        return parse_workflows(path, false);
    } catch (...) {
        keep_damaged_copy(path);
        throw WorkflowError(DAMAGED);
    }
}

std::vector<Workflow> read_workflow_file(const std::filesystem::path& path, bool single_object_allowed) {
    try {
        return parse_workflows(path, single_object_allowed);
    } catch (...) {
        throw WorkflowError(DAMAGED);
    }
}

std::string workflows_json_text(const std::vector<Workflow>& workflows) {
    SettingValue root = SettingValue::array();
    for (const auto& workflow : workflows) {
        root.push_back(workflow.to_dict());
    }
    return root.dump(2, ' ', false);
}

void WorkflowStore::save_all(const std::vector<Workflow>& workflows) const {
    write_stored_text(path, stored_text(workflows));
}

std::vector<Workflow> WorkflowStore::apply(const WorkflowChange& change) {
    return change_under_lock(
        path, lock_wait_, [this] { return load(); }, change, pending_);
}

std::vector<Workflow> apply_to_workflow_file(const std::filesystem::path& path, const WorkflowChange& change) {
    std::vector<WorkflowChange> pending;
    return change_under_lock(
        path, WORKFLOW_LOCK_WAIT, [&] { return read_workflow_file(path, true); }, change, pending);
}

std::vector<std::filesystem::path> damaged_copies(const std::filesystem::path& path) {
    const std::string prefix = damaged_copy_prefix(path);
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(target_folder(path), error)) {
        const std::string name = entry.path().filename().string();
        std::error_code type_error;
        if (name.rfind(prefix, 0) == 0 && is_damaged_copy_stamp(std::string_view(name).substr(prefix.size())) &&
            entry.is_regular_file(type_error)) {
            found.push_back(entry.path());
        }
    }
    return found;
}

Workflow starter_workflow() {
    Workflow workflow;
    workflow.name = "Clean French Orders";
    workflow.kind = "steps";
    workflow.config = SettingValue::object();
    const auto step = [](std::string type, SettingValue params) { return Action{std::move(type), std::move(params)}; };
    SettingValue columns = SettingValue::object();
    columns["columns"] = SettingValue::array({"OrderID"});
    SettingValue filter = SettingValue::object();
    filter["column"] = "Country";
    filter["condition"] = "equals";
    filter["value"] = "France";
    SettingValue calculate = SettingValue::object();
    calculate["name"] = "Total";
    calculate["formula"] = "Quantity * UnitPrice";
    SettingValue sort = SettingValue::object();
    sort["column"] = "OrderDate";
    sort["ascending"] = true;
    workflow.actions = {step("remove_empty_rows", SettingValue::object()), step("remove_duplicates", columns),
                        step("filter", filter), step("calculate_column", calculate), step("sort", sort)};
    return workflow;
}

Workflow duplicate_workflow(const Workflow& workflow, const std::string& name) {
    Workflow copy = Workflow::from_dict(workflow.to_dict());
    copy.name = name;
    return copy;
}

}  // namespace loomtide
