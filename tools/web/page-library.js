// JavaScript linked into the phone page (--js-library): what the page changes in emscripten's own
// library functions.
mergeInto(LibraryManager.library, {
    // SDL sizes the canvas's backing store by this ratio. A phone's full ratio (2.6 to 3.5) costs
    // three to five times the pixels of ratio 1.5 for no difference the eye can see at the game's
    // 450 x 800 screen, and a software-drawn page drops below 60 frames a second with it; the page
    // sets Module.astrowingMaxPixelRatio (1.5 when unset).
    emscripten_get_device_pixel_ratio: function () {
        var ratio = (typeof devicePixelRatio === 'number' && devicePixelRatio) || 1.0;
        var cap = Module['astrowingMaxPixelRatio'] || 1.5;
        return Math.min(ratio, cap);
    },
});
