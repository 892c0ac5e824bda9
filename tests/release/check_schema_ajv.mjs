// The schema as ajv 8 (Ajv2020) takes it: compiled in strict mode and with
// ajv's defaults, with the formats of ajv-formats checked, with not one
// warning logged, and each compiled validator accepting and rejecting the
// documents it is given.
//
// Usage: node check_schema_ajv.mjs NODE_MODULES SCHEMA [defaults] < DOCUMENTS
//
// With "defaults", ajv's defaults alone: for a schema not ours, which was not
// written for strict mode.
// NODE_MODULES is where scripts/setup installed ajv; DOCUMENTS is a JSON
// object {"accept": [[name, JSON text], ...], "reject": [[name, JSON text], ...]}.
// Exits 1 with what went wrong.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";

const [modules, schemaPath, only] = process.argv.slice(2);

function fail(message) {
    console.error(message);
    process.exit(1);
}

let Ajv2020, addFormats, ajvVersion;
try {
    const require = createRequire(import.meta.url);
    Ajv2020 = require(join(modules, "ajv", "dist", "2020.js")).default;
    addFormats = require(join(modules, "ajv-formats")).default;
    ajvVersion = require(join(modules, "ajv", "package.json")).version;
} catch (error) {
    fail(`ajv or ajv-formats is not installed in ${modules} (scripts/setup installs them): ${error.message}`);
}
if (!ajvVersion.startsWith("8.")) {
    fail(`ajv ${ajvVersion} in ${modules}, not ajv 8`);
}

// Compiles the schema, and fails if it does not compile or ajv logs anything.
function compile(schema, options) {
    const logged = [];
    const keep = (level) => (...parts) => logged.push(`${level}: ${parts.join(" ")}`);
    const ajv = new Ajv2020({ ...options, logger: { log: keep("log"), warn: keep("warn"), error: keep("error") } });
    addFormats(ajv);
    let validate;
    try {
        validate = ajv.compile(schema);
    } catch (error) {
        logged.push(`compile: ${error.message}`);
    }
    return { validate, logged };
}

const optionSets = only === "defaults" ? { defaults: {} } : { strict: { strict: true }, defaults: {} };

// What ajv says about a schema lacking a type for a numeric keyword, the
// schema's old fault, must reach the logger or stop the strict compile:
// otherwise a clean compile below would prove nothing.
const untyped = { properties: { hr: { exclusiveMaximum: 0 } } };
for (const [name, options] of Object.entries(optionSets)) {
    if (compile(untyped, options).logged.length === 0) {
        fail(`ajv compiled a schema with an untyped exclusiveMaximum (${name}) without a word`);
    }
}

const schema = JSON.parse(readFileSync(schemaPath, "utf8"));
const documents = JSON.parse(readFileSync(0, "utf8"));
if (documents.accept.length === 0 || documents.reject.length === 0) {
    fail("no documents to accept or no documents to reject");
}

const problems = [];
for (const [name, options] of Object.entries(optionSets)) {
    const { validate, logged } = compile(schema, options);
    if (logged.length > 0) {
        problems.push(`${name}: ${logged.join("; ")}`);
        continue;
    }
    for (const [what, text] of documents.accept) {
        if (!validate(JSON.parse(text))) {
            const errors = validate.errors.map((e) => `${e.instancePath || "/"} ${e.message}`);
            problems.push(`${name}: rejected ${what}: ${errors.join("; ")}`);
        }
    }
    for (const [what, text] of documents.reject) {
        if (validate(JSON.parse(text))) {
            problems.push(`${name}: accepted ${what}`);
        }
    }
}
if (problems.length > 0) {
    fail(problems.join("\n"));
}
console.log(`ajv ${ajvVersion}, strict and with defaults: no warning, accepted ` +
            `${documents.accept.length} documents, rejected ${documents.reject.length} wrong ones`);
