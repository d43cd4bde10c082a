// Neither cmd.exe nor PowerShell expands wildcards for a program as POSIX
// shells do: the C runtime does it as the program starts, so that
// "kestrel convert *.mdr" names every cartridge in the folder on Windows too.
// A name that matches nothing stays as it is, and is then reported as missing.
extern "C" {
extern int _dowildcard;
int _dowildcard = -1;
}
