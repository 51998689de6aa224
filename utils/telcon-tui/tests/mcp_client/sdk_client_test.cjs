// Drives `telcon-tui -M` with the official MCP TypeScript SDK client over stdio,
// against the fake TELCON server program: initialize, list and call every tool,
// list and read both resources, subscribe and receive the updated notification.
// Usage: node sdk_client_test.cjs <telcon-tui> <fake_telcon> <sdk install dir>
// Exits 0 on success, 1 on a failure, 77 (skipped) when the SDK is not installed.
'use strict';
const { spawn } = require('node:child_process');
const { createRequire } = require('node:module');
const path = require('node:path');
const fs = require('node:fs');
const assert = require('node:assert/strict');

const [tuiPath, fakePath, sdkDir] = process.argv.slice(2);
const sdkPackage = path.join(sdkDir || '', 'node_modules', '@modelcontextprotocol', 'sdk', 'package.json');
if (!fs.existsSync(sdkPackage)) {
  console.log(`MCP SDK not installed in ${sdkDir}; skipping`);
  process.exit(77);
}
const sdkRequire = createRequire(sdkPackage);
const { Client } = sdkRequire('@modelcontextprotocol/sdk/client/index.js');
const { StdioClientTransport } = sdkRequire('@modelcontextprotocol/sdk/client/stdio.js');
const { ResourceUpdatedNotificationSchema } = sdkRequire('@modelcontextprotocol/sdk/types.js');
const { AjvJsonSchemaValidator } = sdkRequire('@modelcontextprotocol/sdk/validation/ajv-provider.js');

// Starts the fake server (it echoes commands) and returns it with the port it prints.
function startFakeServer() {
  return new Promise((resolve, reject) => {
    const child = spawn(fakePath, ['-g', 'welcome\n', '-t', '120'], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    const timer = setTimeout(() => reject(new Error('fake server printed no port')), 10000);
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const m = out.match(/listening on 127\.0\.0\.1:(\d+)\n/);
      if (m) {
        clearTimeout(timer);
        resolve({ child, port: Number(m[1]) });
      }
    });
    child.on('error', reject);
    child.on('exit', (code) => reject(new Error(`fake server exited with ${code}`)));
  });
}

function text(result) {
  assert.equal(result.content.length, 1);
  assert.equal(result.content[0].type, 'text');
  return result.content[0].text;
}

async function main() {
  const fake = await startFakeServer();
  const transport = new StdioClientTransport({ command: tuiPath, args: ['-M'], stderr: 'pipe' });
  const client = new Client({ name: 'telcon-sdk-test', version: '1.0.0' });
  let updates = 0;
  let onUpdate = () => {};
  client.setNotificationHandler(ResourceUpdatedNotificationSchema, (n) => {
    assert.equal(n.params.uri, 'telcon://log');
    updates++;
    onUpdate();
  });
  try {
    await client.connect(transport);
    const info = client.getServerVersion();
    assert.equal(info.name, 'brum-telcon-mcp');
    assert.match(info.version, /^0\.1\.0\+build\.-?\d+$/);
    assert.equal(client.getServerCapabilities().resources.subscribe, true);

    const { tools } = await client.listTools();
    assert.deepEqual(tools.map((t) => t.name), ['telcon_connect', 'telcon_disconnect', 'telcon_exec',
      'telcon_exec_sync', 'telcon_apropos', 'telcon_wait']);
    // Every input schema compiles in the SDK's JSON Schema validator and says
    // what the tool needs.
    const schemas = new AjvJsonSchemaValidator();
    const accepts = {};
    for (const t of tools) {
      assert.equal(t.inputSchema.type, 'object');
      const check = schemas.getValidator(t.inputSchema);
      accepts[t.name] = (args) => check(args).valid;
    }
    assert.ok(accepts.telcon_connect({ host: '::1', port: 27000, wait_ms: 10 }));
    assert.ok(!accepts.telcon_connect({ port: '27000' }));
    assert.ok(accepts.telcon_exec({ command: 'status' }));
    assert.ok(!accepts.telcon_exec({}));
    assert.ok(!accepts.telcon_exec_sync({ command: 'status', wait_ms: 1.5 }));
    assert.ok(!accepts.telcon_apropos({ wait_ms: 100 }));
    assert.ok(accepts.telcon_wait({}));
    assert.ok(accepts.telcon_disconnect({}));

    const { resources } = await client.listResources();
    assert.deepEqual(resources.map((r) => r.uri), ['telcon://log', 'telcon://info']);

    let r = await client.callTool({ name: 'telcon_connect', arguments: { port: fake.port, wait_ms: 5000 } });
    assert.equal(r.isError, undefined, text(r));
    assert.equal(text(r), `connected to 127.0.0.1:${fake.port}`);

    await client.subscribeResource({ uri: 'telcon://log' });
    const updated = new Promise((resolve) => { onUpdate = resolve; });

    r = await client.callTool({ name: 'telcon_exec', arguments: { command: 'echo one' } });
    assert.equal(text(r), 'queued 8 bytes; watch resource telcon://log for output');
    await Promise.race([updated, new Promise((_, no) => setTimeout(() => no(new Error('no update')), 10000))]);
    assert.ok(updates >= 1);

    r = await client.callTool({ name: 'telcon_exec_sync', arguments: { command: 'status', quiet_ms: 100 } });
    assert.equal(text(r), '> status\n');
    assert.deepEqual(r._meta, { bytes: 9, timed_out: false, truncated: false });

    r = await client.callTool({ name: 'telcon_apropos', arguments: { pattern: 'sv_', quiet_ms: 100 } });
    assert.equal(text(r), '> apropos sv_\n');

    r = await client.callTool({ name: 'telcon_wait', arguments: { wait_ms: 200 } });
    assert.equal(text(r), '');
    assert.equal(r._meta.timed_out, true);

    let read = await client.readResource({ uri: 'telcon://log' });
    assert.equal(read.contents[0].mimeType, 'text/plain');
    assert.match(read.contents[0].text, /^welcome\n> echo one\n> status\n> apropos sv_\n$/);
    read = await client.readResource({ uri: 'telcon://info' });
    const state = JSON.parse(read.contents[0].text);
    assert.equal(state.state, 'connected');
    assert.equal(state.port, fake.port);

    r = await client.callTool({ name: 'telcon_disconnect', arguments: {} });
    assert.equal(text(r), 'disconnected');
    r = await client.callTool({ name: 'telcon_exec', arguments: { command: 'status' } });
    assert.equal(r.isError, true);
    assert.equal(text(r), 'not connected to TELCON server; command dropped');
    await client.unsubscribeResource({ uri: 'telcon://log' });
    console.log('sdk client test passed');
  } finally {
    await client.close().catch(() => {});
    fake.child.kill();
  }
}

const watchdog = setTimeout(() => { console.error('timed out'); process.exit(1); }, 60000);
main().then(() => { clearTimeout(watchdog); process.exit(0); },
  (err) => { console.error(err); process.exit(1); });
