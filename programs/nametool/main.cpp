#include <unistd.h>

#include "editor/editor.h"
#include "programs/nametool/profile.h"

// Arguments are ignored: everything is fixed in the profile.
int main() {
    league::posix_file_system files;
    league::console con(STDIN_FILENO, STDOUT_FILENO);
    return league::run_program({nametool::profile(), files, con});
}
