// Imported from Chrome Recorder: "Checkout"

app.step("Shop");
app.click({ role: "link", name: "Sign in" });
app.fill({ css: "#q" }, "a\tü");
app.assert(app.find({ text: "ok" }), "missing");
