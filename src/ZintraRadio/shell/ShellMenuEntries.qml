import QtQuick

// The entries of one menu of the bar, as ShellMenu makes them when it first opens.
QtObject {
    default property list<QtObject> entries
}
