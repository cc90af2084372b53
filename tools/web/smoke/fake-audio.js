// Prepended to the smoke program. Node has no Web Audio: under node this stands in for the
// browser's AudioContext and document, so that SDL2's Web Audio driver opens, and records what
// the driver hooks up. pull() plays one buffer the way the browser does and returns its peak.
if (typeof process === 'object' && process.versions && process.versions.node &&
    typeof AudioContext === 'undefined') {
    var astrowingFakeAudio = globalThis.astrowingFakeAudio = {
        processor: null,
        listeners: [],
        pull: function () {
            var node = this.processor;
            var channels = [];
            for (var c = 0; c < node.outputs; ++c) channels.push(new Float32Array(node.bufferSize));
            node.onaudioprocess({
                outputBuffer: {
                    numberOfChannels: node.outputs,
                    getChannelData: function (c) { return channels[c]; }
                }
            });
            var peak = 0;
            channels.forEach(function (data) {
                data.forEach(function (v) { peak = Math.max(peak, Math.abs(v)); });
            });
            return peak;
        }
    };
    globalThis.AudioContext = function () {
        this.sampleRate = 44100;
        this.state = 'running';
        this.currentTime = 0;
        this.destination = {};
    };
    globalThis.AudioContext.prototype.createScriptProcessor = function (bufferSize, inputs, outputs) {
        var node = { bufferSize: bufferSize, outputs: outputs, onaudioprocess: null,
                     connect: function () {}, disconnect: function () {} };
        astrowingFakeAudio.processor = node;
        return node;
    };
    globalThis.AudioContext.prototype.resume = function () { return Promise.resolve(); };
    globalThis.AudioContext.prototype.suspend = function () { return Promise.resolve(); };
    globalThis.AudioContext.prototype.close = function () { return Promise.resolve(); };
    // SDL2 looks for a microphone through navigator (which node 20 lacks).
    if (typeof navigator === 'undefined') globalThis.navigator = {};
    // Emscripten's autoResumeAudioContext listens for the first touch or key on the page.
    globalThis.document = {
        getElementById: function () { return null; },
        addEventListener: function (type) { astrowingFakeAudio.listeners.push(type); },
        removeEventListener: function () {}
    };
}
