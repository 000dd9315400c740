# fish completion for linkdex-cli: its commands, each command's options, the
# values an option takes, and .idx files where a FILE goes.

set -l commands verify list find add edit delete sort export import query open check merge

# Index files and folders: what fish offers for the word, without other files.
function __linkdex_cli_idx_files
    for name in (__fish_complete_path (commandline -ct))
        if string match -qr -- '(?i)(\.idx|/)\t' $name
            echo $name
        end
    end
end

# The conditions: before any command is given, and after one of those named.
set -l top "not __fish_seen_subcommand_from $commands"
set -l after __fish_seen_subcommand_from

complete -c linkdex-cli -f
complete -c linkdex-cli -n $top -l help -d 'Help'
complete -c linkdex-cli -n $top -l version -d 'Version'
complete -c linkdex-cli -n $top -a verify -d "Read each file by the program's rules"
complete -c linkdex-cli -n $top -a list -d 'The numbered lines of the index listing'
complete -c linkdex-cli -n $top -a find -d 'The entries whose field holds a text'
complete -c linkdex-cli -n $top -a add -d 'Append one entry'
complete -c linkdex-cli -n $top -a edit -d "Change one entry's fields"
complete -c linkdex-cli -n $top -a delete -d 'Mark entries deleted, or remove them'
complete -c linkdex-cli -n $top -a sort -d 'Sort by name or address'
complete -c linkdex-cli -n $top -a export -d 'Write the index in another format'
complete -c linkdex-cli -n $top -a import -d 'Read bookmarks or addresses into an index'
complete -c linkdex-cli -n $top -a query -d 'An address query for a mail client'
complete -c linkdex-cli -n $top -a open -d "Open an entry's address"
complete -c linkdex-cli -n $top -a check -d 'Find dead and moved links'
complete -c linkdex-cli -n $top -a merge -d 'Join copies of one index'

# FILE: an index file, for every command but import (whose INPUT is any file).
complete -c linkdex-cli -n "$after verify list find add edit delete sort export query open check merge" -a '(__linkdex_cli_idx_files)'
complete -c linkdex-cli -n "$after import" -F

set -l own verify list find add edit delete sort export import query open check
complete -c linkdex-cli -n "$after $own" -s W -l web -d 'web.idx in the folder of your indexes'
complete -c linkdex-cli -n "$after $own" -s E -l email -d 'email.idx in the folder of your indexes'
complete -c linkdex-cli -n "$after verify list find add edit delete import query check merge" -l json -d 'JSON on stdout'
complete -c linkdex-cli -n "$after add edit delete sort import merge" -l backup -d 'Keep the old file as .bak'
complete -c linkdex-cli -n "$after find" -l field -x -a 'name address what' -d 'The field searched'
complete -c linkdex-cli -n "$after find" -l words -d 'Each word found in any field'
complete -c linkdex-cli -n "$after add edit" -l name -x -d 'Name'
complete -c linkdex-cli -n "$after add edit" -l address -x -d 'Address'
complete -c linkdex-cli -n "$after add edit" -l what -x -d 'What?'
complete -c linkdex-cli -n "$after add import open merge" -l kind -x -a 'web email' -d 'Web or e-mail index'
complete -c linkdex-cli -n "$after delete" -l purge -d 'Remove at once'
complete -c linkdex-cli -n "$after sort" -l by -x -a 'name address' -d 'Sort key'
complete -c linkdex-cli -n "$after sort" -l descending -d 'Descending order'
complete -c linkdex-cli -n "$after export" -l format -x -a 'html csv vcard json' -d 'Output format'
complete -c linkdex-cli -n "$after import" -l format -x -a 'html csv vcard json' -d 'Input format'
complete -c linkdex-cli -n "$after import" -l from -x -a 'firefox chromium' -d 'A browser profile'
complete -c linkdex-cli -n "$after import" -l profile -x -a '(__fish_complete_directories)' -d 'The profile folder'
complete -c linkdex-cli -n "$after import merge" -s o -l output -x -a '(__linkdex_cli_idx_files)' -d 'IDX file written'
complete -c linkdex-cli -n "$after import" -l strict -d 'Refuse any change'
complete -c linkdex-cli -n "$after import" -l rejects -r -d 'Where the entries the index cannot hold go'
complete -c linkdex-cli -n "$after import" -l tidy -d 'Remove tracking parameters first'
complete -c linkdex-cli -n "$after add" -l strict -d 'Refuse Latin letters for other characters'
complete -c linkdex-cli -n "$after open" -l any-scheme -d 'Open any scheme or a local path'
complete -c linkdex-cli -n "$after check" -l jobs -x -d 'Links asked at once'
complete -c linkdex-cli -n "$after check" -l timeout -x -d 'Seconds a link may take'
complete -c linkdex-cli -n "$after merge" -l base -x -a '(__linkdex_cli_idx_files)' -d 'The copy both started from'
complete -c linkdex-cli -n "$after merge" -l git -d "As git's merge driver"
complete -c linkdex-cli -n "$after merge" -l conflicts -d 'Merge the conflict copies beside FILE'
