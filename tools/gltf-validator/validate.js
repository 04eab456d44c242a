#!/usr/bin/env node
// node validate.js PATH...: runs the Khronos glTF validator on each .gltf or
// .glb file named, and on every one inside a folder named (not below it),
// with the files their URIs name (buffers, images) read from the disk.
// Prints one line per file with its counts, then each error and warning.
// Exit status: 0 when no file has an error or a warning, 1 when one has,
// 2 when a file could not be validated at all.
//
// Folders are read with their names as bytes: a test can hand over a folder
// of files whose names are not UTF-8, which a command line given to Node
// would not carry intact.
'use strict';

const fs = require('fs');
const path = require('path');
const validator = require('gltf-validator');

// A URI's %XX sequences as bytes; everything else as its UTF-8 bytes.
// decodeURIComponent would refuse a file name that is not UTF-8.
function bytesOfUri(uri) {
    const text = Buffer.from(uri, 'utf8');
    const out = [];
    for (let i = 0; i < text.length; ++i) {
        const hex = text[i] === 0x25 && i + 2 < text.length ? text.toString('latin1', i + 1, i + 3) : '';
        if (/^[0-9A-Fa-f]{2}$/.test(hex)) {
            out.push(parseInt(hex, 16));
            i += 2;
        } else {
            out.push(text[i]);
        }
    }
    return Buffer.from(out);
}

// A path as bytes, joined with "/" (Linux paths; folders named by the caller).
function joined(folder, name) {
    return Buffer.concat([folder, Buffer.from('/'), name]);
}

function filesOf(argument) {
    const given = Buffer.from(argument, 'utf8');
    if (!fs.statSync(given).isDirectory()) return [given];
    return fs
        .readdirSync(given, { encoding: 'buffer' })
        .filter((name) => /\.(gltf|glb)$/i.test(name.toString('latin1')))
        .sort(Buffer.compare)
        .map((name) => joined(given, name));
}

function folderOf(file) {
    const slash = file.lastIndexOf(0x2f);
    return slash < 0 ? Buffer.from('.') : file.subarray(0, slash);
}

async function validate(file) {
    const folder = folderOf(file);
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
        uri: path.basename(file.toString('utf8')),
        maxIssues: 0,
        writeTimestamp: false,
        externalResourceFunction: (uri) =>
            new Promise((resolve, reject) => {
                fs.readFile(joined(folder, bytesOfUri(uri)), (error, data) =>
                    error ? reject(error.toString()) : resolve(new Uint8Array(data)),
                );
            }),
    });
    const counts = report.issues;
    console.log(
        `${file.toString('utf8')}: ${counts.numErrors} errors, ${counts.numWarnings} warnings, ` +
            `${counts.numInfos} infos, ${counts.numHints} hints`,
    );
    const shown = ['error', 'warning'];
    for (const issue of counts.messages)
        if (issue.severity <= 1)
            console.log(`  ${shown[issue.severity]} ${issue.code} at ${issue.pointer || '(file)'}: ${issue.message}`);
    return counts.numErrors + counts.numWarnings === 0;
}

async function main() {
    const files = process.argv.slice(2).flatMap(filesOf);
    if (files.length === 0) {
        console.error('validate.js: no .gltf or .glb file given');
        return 2;
    }
    let clean = true;
    for (const file of files) {
        try {
            clean = (await validate(file)) && clean;
        } catch (error) {
            console.error(`${file.toString('utf8')}: cannot be validated: ${error}`);
            return 2;
        }
    }
    return clean ? 0 : 1;
}

main().then((status) => process.exit(status));
