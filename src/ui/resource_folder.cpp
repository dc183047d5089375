#include "ui/resource_folder.h"

#include <system_error>

#include <QCoreApplication>

#include "ui/paths.h"

namespace loomtide::ui {

std::filesystem::path resource_folder_for(const std::filesystem::path& executable_folder) {
    // Set by the build from the install layout, so that a package installed under any prefix
    // finds its data folder relative to its executable.
    const std::filesystem::path installed = executable_folder / LOOMTIDE_RESOURCES_FROM_BINDIR;
    std::error_code ignored;
    if (std::filesystem::is_directory(installed, ignored)) {
        return installed.lexically_normal();
    }
    return executable_folder;
}

std::optional<std::filesystem::path> file_beside_or_in_resources(const std::filesystem::path& executable_folder,
                                                                 const std::string& name) {
    for (const std::filesystem::path& folder : {executable_folder, resource_folder_for(executable_folder)}) {
        const std::filesystem::path candidate = folder / name;
        std::error_code ignored;
        if (std::filesystem::is_regular_file(candidate, ignored)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::filesystem::path resource_path(std::initializer_list<std::string> parts) {
    // The executable's folder with links resolved, so a link to the program elsewhere still finds
    // the folder it was installed with.
    std::filesystem::path path = resource_folder_for(to_path(QCoreApplication::applicationDirPath()));
    for (const std::string& part : parts) {
        path /= part;
    }
    return path;
}

}  // namespace loomtide::ui
