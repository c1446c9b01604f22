// The page's side of the game: saves live in the browser's storage (IndexedDB), read in before
// the game starts and written back after each save the game makes durable.
var SAVES_DIR = '/home/web_user/.local/share/sudsy';

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
    FS.mkdirTree(SAVES_DIR);
    FS.mount(IDBFS, {}, SAVES_DIR);
    addRunDependency('saves');
    FS.syncfs(true, function (error) {
        if (error) err('saves: cannot read the browser storage (' + error + '); playing without saved progress');
        removeRunDependency('saves');
    });
});

// One write to the storage at a time; a save made meanwhile goes in the next one.
var savesWriting = false, savesPending = false;
Module['savesSettled'] = true;
Module['sudsyPersistSaves'] = function () {
    Module['savesSettled'] = false;
    if (savesWriting) { savesPending = true; return; }
    savesWriting = true;
    FS.syncfs(false, function (error) {
        savesWriting = false;
        if (error) err('saves: cannot write the browser storage: ' + error);
        Module['savesWritten'] = (Module['savesWritten'] || 0) + 1;
        if (savesPending) { savesPending = false; Module['sudsyPersistSaves'](); }
        Module['savesSettled'] = !savesWriting;
    });
};
