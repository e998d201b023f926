# Puppet's own lookup, run on many Hiera trees in one process: the YAML
# differential's reader of what the Telegraf module is handed.
#
# Reads JSON lines from stdin, one tree each:
#   {"id": N, "files": {"hiera.yaml": BASE64, "data/common.yaml": BASE64, ...},
#    "keys": ["telegraf::inputs", ...]}
# and writes one JSON line for each:
#   {"id": N, "hosts": [{KEY: {"value": V} | {"error": TEXT} | {"absent": true}}, ...]}
# with the keys looked up for each of two hosts whose facts differ, so that
# a value a lookup fills in per host is seen to differ. A value is written
# with its Ruby type kept: a Float as {"$float": to_s}, a string that is not
# UTF-8 as {"$bytes": BASE64}, a hash as {"$hash": [[KEY, V], ...]} with its
# keys as they are, any other object as {"$object": CLASS, "text": to_s}.
#
# Each tree is an environment of its own, so that no cache of Puppet's
# carries a file from one tree to the next.

require 'base64'
require 'fileutils'
require 'json'
require 'tmpdir'

require 'puppet'

# The answers go to the standard output as it was; whatever Puppet prints
# goes to the standard error, so that no line of its own is read as one.
ANSWERS = $stdout.dup
$stdout = $stderr

ROOT = Dir.mktmpdir('wickctl-puppet-lookup-')
at_exit { FileUtils.rm_rf(ROOT) }
ENVIRONMENTS = File.join(ROOT, 'environments')
CONFDIR = File.join(ROOT, 'conf')
FileUtils.mkdir_p([File.join(ENVIRONMENTS, 'production'), CONFDIR, File.join(ROOT, 'var')])
# The global layer holds nothing: only the environment's data is looked up.
File.write(File.join(CONFDIR, 'hiera.yaml'), "---\nversion: 5\nhierarchy: []\n")

Puppet.initialize_settings(['--confdir', CONFDIR, '--codedir', ROOT, '--vardir', File.join(ROOT, 'var'),
                            '--environmentpath', ENVIRONMENTS, '--hiera_config', File.join(CONFDIR, 'hiera.yaml'),
                            '--environment_timeout', '0', '--log_level', 'err'])
Puppet[:code] = 'undef'
Puppet::Util::Log.newdestination(:console) unless Puppet::Util::Log.destinations.any?
Puppet::Util::Log.level = :err

HOSTS = [
  ['web01.fra.example.com', {'datacenter' => 'fra', 'os' => 'linux', 'role' => 'web'}],
  ['db02.ams.example.com', {'datacenter' => 'ams', 'os' => 'windows', 'role' => 'db'}]
].freeze

ABSENT = Object.new.freeze

def encoded(value)
  case value
  when Hash
    {'$hash' => value.map { |k, v| [encoded(k), encoded(v)] }}
  when Array
    value.map { |v| encoded(v) }
  when String
    text = value.dup.force_encoding(Encoding::UTF_8)
    text.valid_encoding? ? text : {'$bytes' => Base64.strict_encode64(value)}
  when Float
    {'$float' => value.to_s}
  when Integer, true, false, nil
    value
  else
    {'$object' => value.class.name, 'text' => value.to_s.dup.force_encoding(Encoding::UTF_8).scrub}
  end
end

def facts_of(name, own)
  short, domain = name.split('.', 2)
  own.merge('networking' => {'fqdn' => name, 'hostname' => short, 'domain' => domain},
            'trusted' => {'certname' => name})
end

def looked_up(environment, keys, host, own)
  facts = Puppet::Node::Facts.new(host, facts_of(host, own))
  node = Puppet::Node.new(host, facts: facts, environment: environment)
  # The facts as top-scope variables too (%{::datacenter}, scope('os')), as
  # a node found through Puppet's indirection has them.
  node.fact_merge(facts)
  node.trusted_data = {'certname' => host, 'authenticated' => 'remote', 'extensions' => {}}
  found = {}
  Puppet.override(trusted_information: Puppet::Context::TrustedInformation.new('remote', host, {})) do
    compiler = Puppet::Parser::Compiler.new(node)
    compiler.compile do |catalog|
      keys.each do |key|
        invocation = Puppet::Pops::Lookup::Invocation.new(compiler.topscope, {}, {}, nil)
        begin
          value = Puppet::Pops::Lookup.lookup(key, nil, nil, false, nil, invocation) { ABSENT }
          found[key] = value.equal?(ABSENT) ? {'absent' => true} : {'value' => encoded(value)}
        rescue StandardError, Puppet::Error => e
          found[key] = {'error' => e.message.dup.force_encoding(Encoding::UTF_8).scrub}
        end
      end
      catalog
    end
  end
  found
rescue StandardError, Puppet::Error => e
  keys.to_h { |key| [key, {'error' => "compile: #{e.message}".dup.force_encoding(Encoding::UTF_8).scrub}] }
end

def tree_result(tree)
  name = "d#{tree['id']}"
  dir = File.join(ENVIRONMENTS, name)
  tree['files'].each do |relative, data|
    path = File.join(dir, relative)
    FileUtils.mkdir_p(File.dirname(path))
    File.binwrite(path, Base64.decode64(data))
  end
  begin
    environments = Puppet.lookup(:environments)
    environment = environments.get!(name)
    hosts = HOSTS.map { |host, own| looked_up(environment, tree['keys'], host, own) }
  ensure
    environments&.clear_all
    FileUtils.rm_rf(dir)
  end
  {'id' => tree['id'], 'hosts' => hosts}
end

Puppet.override(current_environment: Puppet.lookup(:environments).get!('production')) do
  $stdin.each_line do |line|
    tree = JSON.parse(line)
    result = begin
      tree_result(tree)
    rescue StandardError, Puppet::Error => e
      {'id' => tree['id'], 'failed' => "#{e.class}: #{e.message}".dup.force_encoding(Encoding::UTF_8).scrub}
    end
    ANSWERS.puts(JSON.generate(result))
    ANSWERS.flush
  end
end
